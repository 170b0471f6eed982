#pragma once

#include "NetRequest.h"

// The game services' requests that change a Microsoft account's skin and cape, authorised with the
// account's game access token; their answers are dropped. Added to a NetJob by the skin manager.

// Makes the local skin file the account's active skin; the file is read when the request runs.
class SkinUpload : public Net::NetRequest {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<SkinUpload>;
    static Ptr make(const QString& token, const QString& path, const QString& variant);
    // Sent once, as every upload.
    SkinUpload() : NetRequest(Net::Resend::Never) {}

protected:
    QNetworkReply* getReply(QNetworkRequest& request) override;

private:
    QString m_path;
    QString m_variant;
};

// Equips the cape, or takes the active one off when the id is empty.
class CapeChange : public Net::NetRequest {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<CapeChange>;
    static Ptr make(const QString& token, const QString& capeId);
    // Sets which cape is active: the same state however often it is sent.
    CapeChange() : NetRequest(Net::Resend::Safe) {}

protected:
    QNetworkReply* getReply(QNetworkRequest& request) override;

private:
    QString m_capeId;
};

// Resets the active skin to the game's default.
class SkinDelete : public Net::NetRequest {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<SkinDelete>;
    static Ptr make(const QString& token);
    // Sets the default skin: the same state however often it is sent.
    SkinDelete() : NetRequest(Net::Resend::Safe) {}

protected:
    QNetworkReply* getReply(QNetworkRequest& request) override;
};
