#pragma once
// A list of equally sized images that side bars and stores show by index. Controls that use a list
// follow its changed() signal and forget it when it is destroyed.

#include <QObject>
#include <QPixmap>

#include <vector>

namespace vx {

class TImageList : public QObject {
    Q_OBJECT

public:
    TImageList(int width, int height, QObject* parent = nullptr);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Count() const { return static_cast<int>(m_images.size()); }

    // Adds an image, scaled to the list's size when it has another; returns its index.
    int Add(const QPixmap& image);
    void Replace(int index, const QPixmap& image);
    void Clear();
    // A null pixmap for an index out of range.
    QPixmap image(int index) const;

signals:
    void changed();

private:
    QPixmap fit(const QPixmap& image) const;

    int m_width;
    int m_height;
    std::vector<QPixmap> m_images;
};

} // namespace vx
