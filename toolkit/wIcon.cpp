/*
 * Makes icons by loading an icon image and taking over its handle; the image's error becomes
 * wIconError.
 */
#include "toolkit/wIcon.h"

#include "toolkit/bindings.h"
#include "toolkit/wError.h"

namespace toolkit {
using namespace api;

std::shared_ptr<wIcon> wIcon::fromResource(const std::string& source, int width, int height) {
    std::shared_ptr<wIconImage> image;
    try {
        image = wIconImage::fromResource(source, width, height);
    } catch (const wIconImageError&) {
        throw wIconError();
    }
    // The icon takes the handle over from the image.
    std::shared_ptr<wIcon> icon(new wIcon);
    icon->mHandle = image->mHandle;
    icon->mDeletable = true;
    icon->mWidth = image->mWidth;
    icon->mHeight = image->mHeight;
    // With this flag cleared, the icon is the only owner, so the handle is destroyed exactly once,
    // in ~wIcon, after the image is released at return.
    image->mDeletable = false;
    return icon;
}

wIcon::~wIcon() {
    if (mDeletable && mHandle != nullptr) DestroyIcon(handle());
}

}  // namespace toolkit
