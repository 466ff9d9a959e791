#include "sidebar/side_image_list.h"

#include <algorithm>

namespace vx {

TImageList::TImageList(int width, int height, QObject* parent)
    : QObject(parent), m_width(std::max(1, width)), m_height(std::max(1, height)) {}

QPixmap TImageList::fit(const QPixmap& image) const {
    if (image.isNull() || image.size() == QSize(m_width, m_height))
        return image;
    return image.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

int TImageList::Add(const QPixmap& image) {
    m_images.push_back(fit(image));
    emit changed();
    return Count() - 1;
}

void TImageList::Replace(int index, const QPixmap& image) {
    if (index < 0 || index >= Count())
        return;
    m_images[static_cast<std::size_t>(index)] = fit(image);
    emit changed();
}

void TImageList::Clear() {
    if (m_images.empty())
        return;
    m_images.clear();
    emit changed();
}

QPixmap TImageList::image(int index) const {
    if (index < 0 || index >= Count())
        return {};
    return m_images[static_cast<std::size_t>(index)];
}

} // namespace vx
