/*
 * Joins the bound of a kind with the words that refuse an answer past it. Both come from the one
 * value of boundOf(), so a changed bound also changes the number in the text: a logo's 8 * 1024 *
 * 1024 reads as 8388608 bytes.
 */
#include "SizeLimitValidator.h"

#include <QCoreApplication>

namespace Net {

// The caller owns the new validator until a sink's addValidator() takes it over.
SizeLimitValidator* SizeLimitValidator::of(Kind kind)
{
    const qint64 bound = boundOf(kind);
    switch (kind) {
        case Kind::Logo:
            return new SizeLimitValidator(
                bound, QCoreApplication::translate("Net::SizeLimitValidator", "The logo is larger than %1 bytes").arg(bound));
        case Kind::DescriptionImage:
            // The first argument is the context the translation is looked up under; with another
            // one the existing translation is not found.
            return new SizeLimitValidator(
                bound, QCoreApplication::translate("VariableSizedImageObject", "The image is larger than %1 bytes").arg(bound));
        case Kind::Skin:
            return new SizeLimitValidator(bound, QCoreApplication::translate("SkinManageDialog", "The file is too large for a skin."));
        case Kind::BannerMetadata:
            return new SizeLimitValidator(
                bound,
                QCoreApplication::translate("Net::SizeLimitValidator", "The banner's description is larger than %1 bytes").arg(bound));
        case Kind::BannerImage:
            return new SizeLimitValidator(
                bound, QCoreApplication::translate("Net::SizeLimitValidator", "The banner's picture is larger than %1 bytes").arg(bound));
        case Kind::TrackingAnswer:
            return new SizeLimitValidator(
                bound, QCoreApplication::translate("Net::SizeLimitValidator", "The answer of the tracking address is larger than %1 bytes")
                           .arg(bound));
    }
    // For a value outside the enum: boundOf() gives 0, so any body that is not empty is refused.
    return new SizeLimitValidator(bound);
}

}  // namespace Net
