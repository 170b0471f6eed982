#pragma once

#include <QObject>
#include <QString>
#include <utility>

#include "Validator.h"

namespace Net {

// Stops a body that grows past a size known beforehand, so that a file from outside cannot fill
// the disk or the memory it is collected in.
class SizeLimitValidator : public Validator {
public:
    // Downloads whose size nothing (no index with a size or a hash) tells in advance, by what they
    // are: each kind has its bound here and nowhere else.
    enum class Kind {
        Logo,              // a pack's or a project's logo in a list
        DescriptionImage,  // an image shown in a description
        Skin,              // a skin or a cape
        BannerMetadata,    // the home banner's description of what it shows
        BannerImage,       // the home banner's picture
        TrackingAnswer,    // what a tracking address answers, which is thrown away
    };
    static constexpr qint64 boundOf(Kind kind)
    {
        switch (kind) {
            case Kind::Logo:
                return 8 * 1024 * 1024;
            case Kind::DescriptionImage:
                return 16 * 1024 * 1024;
            case Kind::Skin:
                // Skin files are a few kilobytes; anything far larger is not a skin.
                return 1024 * 1024;
            case Kind::BannerMetadata:
                return 64 * 1024;
            case Kind::BannerImage:
                return 8 * 1024 * 1024;
            case Kind::TrackingAnswer:
                // A pixel's worth is read.
                return 64 * 1024;
        }
        return 0;
    }
    // A validator with the kind's bound and its words for the refusal.
    static SizeLimitValidator* of(Kind kind);

    // reason: the refusal in words for the user; empty names the pack's declared size.
    explicit SizeLimitValidator(qint64 limit, QString reason = QString()) : m_limit(limit), m_reason(std::move(reason)) {}
    bool init(QNetworkRequest&) override
    {
        m_received = 0;
        return true;
    }
    bool write(QByteArray& data) override
    {
        m_received += data.size();
        return m_received <= m_limit;
    }
    bool abort() override { return true; }
    bool validate(QNetworkReply&) override { return m_received <= m_limit; }
    bool onlyJudges() const override { return true; }
    bool boundsTheSize() const override { return true; }
    QString failureReason() const override
    {
        return m_reason.isEmpty() ? QObject::tr("The file is larger than the %1 bytes the pack declares.").arg(m_limit) : m_reason;
    }

private:
    qint64 m_limit;
    QString m_reason;
    qint64 m_received = 0;
};

}  // namespace Net
