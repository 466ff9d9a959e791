#pragma once
// A one-line heading: a caption on a colour gradient (or a flat colour), an optional right-aligned
// sub-caption, an optional glyph, bevels, a border and edge lines, hot tracking of the texts, and an
// option to act as the caption bar of its window. The gradient is a pure function of its settings and
// a random source (for the dithering between bands), so it can be checked pixel by pixel.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace vx::reporter {

enum class TGradientStyle { gsLeft, gsRight, gsTop, gsBottom };
enum class TAlphaMode { amAuto, amManual };
enum TBoundLine { blLeft = 1, blTop = 2, blRight = 4, blBottom = 8 };
enum class TDisplayAlign { daLeft, daRight };
enum class TTextLayout { tlTop, tlCenter, tlBottom };
enum class TGlyphLayout { glTop, glCenter, glBottom };
enum TLabelOption {
    loEmulateFormCaption = 1,
    loReplyFormDragClick = 2,
    loReplyGlyphClick = 4,
    loReplyGlyphDblClick = 8
};
enum class TPanelBevel { bvNone, bvLowered, bvRaised };

// A colour value of the stored form: 0x00BBGGRR.
QColor colorFromValue(unsigned value);

// The colour table: `steps` entries from `from` to `to`, each channel from + round(i x step).
std::vector<QColor> gradientColors(QColor from, QColor to, int steps);

struct GradientParams {
    QColor startColor{0xC0, 0xC0, 0xC0};
    QColor endColor{0x80, 0x80, 0x80};
    int colorSteps = 16;
    bool dithered = true;
    TGradientStyle style = TGradientStyle::gsLeft;
};
// Draws the gradient: bands in the colours of the table across the width (left and right styles) or
// down the height; with dithering, the start of every band but the first takes scattered pixels of the
// band before in a 16-pixel strip that is then copied along. `random(k)` gives a number from 0 to k-1.
// Fewer than two steps: a flat fill in the start colour.
QImage paintGradient(QSize size, const GradientParams& params, const std::function<int(int)>& random);

class TCustomGradientLabel;

class TGradient {
public:
    explicit TGradient(TCustomGradientLabel* owner) : m_owner(owner) {}
    int ColorSteps() const { return m_params.colorSteps; }
    void setColorSteps(int steps);
    bool Dithered() const { return m_params.dithered; }
    void setDithered(bool on);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool on);
    QColor EndColor() const { return m_params.endColor; }
    void setEndColor(QColor color);
    QColor StartColor() const { return m_params.startColor; }
    void setStartColor(QColor color);
    TGradientStyle Style() const { return m_params.style; }
    void setStyle(TGradientStyle style);
    const GradientParams& params() const { return m_params; }
    const QImage& bitmap() const { return m_bitmap; }
    // Rebuilds the gradient bitmap for the owner's size.
    void Rebuild();

private:
    void changed();
    TCustomGradientLabel* m_owner;
    GradientParams m_params;
    bool m_enabled = true;
    QImage m_bitmap;
};

class TGlyph {
public:
    explicit TGlyph(TCustomGradientLabel* owner) : m_owner(owner) {}
    QColor AlphaColor() const { return m_alphaColor; }
    void setAlphaColor(QColor color);
    bool AllowGrayed() const { return m_allowGrayed; }
    void setAllowGrayed(bool on);
    TAlphaMode AlphaMode() const { return m_alphaMode; }
    void setAlphaMode(TAlphaMode mode);
    const QImage& Bitmap() const { return m_bitmap; }
    void setBitmap(const QImage& bitmap);
    TDisplayAlign DisplayAlign() const { return m_displayAlign; }
    void setDisplayAlign(TDisplayAlign align);
    int ImageIndex() const { return m_imageIndex; }
    void setImageIndex(int index);
    const std::vector<QImage>* ImageList() const { return m_imageList; }
    void setImageList(const std::vector<QImage>* list);
    TGlyphLayout Layout() const { return m_layout; }
    void setLayout(TGlyphLayout layout);
    int Margin() const { return m_margin; }
    void setMargin(int margin);
    int NumGlyphs() const { return m_numGlyphs; }
    void setNumGlyphs(int count);
    bool Visible() const { return m_visible; }
    void setVisible(bool on);

private:
    void changed();
    TCustomGradientLabel* m_owner;
    QColor m_alphaColor{0x80, 0x80, 0x00};
    bool m_allowGrayed = true;
    TAlphaMode m_alphaMode = TAlphaMode::amAuto;
    QImage m_bitmap;
    TDisplayAlign m_displayAlign = TDisplayAlign::daLeft;
    int m_imageIndex = -1;
    const std::vector<QImage>* m_imageList = nullptr;
    TGlyphLayout m_layout = TGlyphLayout::glCenter;
    int m_margin = 5;
    int m_numGlyphs = 1;
    bool m_visible = true;
};

class TSubCaption {
public:
    explicit TSubCaption(TCustomGradientLabel* owner);
    const QString& Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    const QFont& Font() const { return m_font; }
    void setFont(const QFont& font);
    QColor FontColor() const { return m_color; }
    void setFontColor(QColor color);
    bool HotTrack() const { return m_hotTrack; }
    void setHotTrack(bool on);
    int Margin() const { return m_margin; }
    void setMargin(int margin);
    bool Visible() const { return m_visible; }
    void setVisible(bool on);

private:
    friend class TCustomGradientLabel;
    void changed();
    TCustomGradientLabel* m_owner;
    QString m_caption;
    QFont m_font;
    QColor m_color;
    bool m_hotTrack = false;
    int m_margin = 5;
    bool m_visible = true;
    QColor m_savedColor;
};

// Where the parts of the label lie, from its size and settings (Paint draws what this computes).
struct GradientLabelLayout {
    QRect client;
    QRect glyph;      // empty without a glyph
    QRect subCaption; // empty without a sub-caption
    QRect caption;
};

class TCustomGradientLabel : public QWidget {
    Q_OBJECT

public:
    explicit TCustomGradientLabel(QWidget* parent = nullptr);

    TGradient& Gradient() { return m_gradient; }
    TGlyph& Glyph() { return m_glyph; }
    TSubCaption& SubCaption() { return m_subCaption; }

    const QString& Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    QColor FontColor() const { return m_fontColor; }
    void setFontColor(QColor color);
    TPanelBevel BevelInner() const { return m_bevelInner; }
    void setBevelInner(TPanelBevel bevel);
    TPanelBevel BevelOuter() const { return m_bevelOuter; }
    void setBevelOuter(TPanelBevel bevel);
    int BevelWidth() const { return m_bevelWidth; }
    void setBevelWidth(int width);
    bool BorderSingle() const { return m_borderSingle; }
    void setBorderSingle(bool single);
    int BorderWidth() const { return m_borderWidth; }
    void setBorderWidth(int width);
    QColor BoundColor() const { return m_boundColor; }
    void setBoundColor(QColor color);
    int BoundLines() const { return m_boundLines; }
    void setBoundLines(int lines);
    QColor Color() const { return m_color; }
    void setColor(QColor color);
    QWidget* FocusControl() const { return m_focusControl; }
    void setFocusControl(QWidget* control);
    bool HotTrack() const { return m_hotTrack; }
    void setHotTrack(bool on);
    QColor HotTrackColor() const { return m_hotTrackColor; }
    void setHotTrackColor(QColor color);
    TTextLayout Layout() const { return m_layout; }
    void setLayout(TTextLayout layout);
    int Margin() const { return m_margin; }
    void setMargin(int margin);
    int Options() const { return m_options; }
    void setOptions(int options);
    bool ShowAccelChar() const { return m_showAccelChar; }
    void setShowAccelChar(bool on);
    QString Version() const { return u"Version 1.05e-Build 1129"_qs; }
    void setVersion(const QString&) {}

    // The random source of the dithering (a uniform generator unless a test sets one).
    void setRandomSource(std::function<int(int)> random);
    // Rebuilds the gradient when it is on, and repaints.
    void RebuildAndRepaint();
    // The glyph's picture: the image list's entry, else the first frame of the bitmap; null when none.
    QImage GlyphPicture() const;
    GradientLabelLayout computeLayout() const;
    // Ends reading the settings: builds the gradient and takes the window's caption role when asked.
    void Loaded();

signals:
    void OnGlyphClick();
    void OnGlyphDblClick();
    void OnMouseEnter();
    void OnMouseLeave();
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TGradient;
    QImage renderedGlyph() const;
    void updateAccelerator();

    TGradient m_gradient{this};
    TGlyph m_glyph{this};
    TSubCaption m_subCaption{this};
    QString m_caption;
    QColor m_fontColor;
    TPanelBevel m_bevelInner = TPanelBevel::bvNone;
    TPanelBevel m_bevelOuter = TPanelBevel::bvRaised;
    int m_bevelWidth = 1;
    bool m_borderSingle = false;
    int m_borderWidth = 0;
    QColor m_boundColor{0x80, 0x80, 0x80};
    int m_boundLines = 0;
    QColor m_color;
    QPointer<QWidget> m_focusControl;
    bool m_hotTrack = false;
    QColor m_hotTrackColor{0x00, 0x00, 0x80};
    TTextLayout m_layout = TTextLayout::tlCenter;
    int m_margin = 5;
    int m_options = 0;
    bool m_showAccelChar = true;
    QColor m_savedFontColor;
    std::function<int(int)> m_random;
    int m_shortcutId = 0;
    bool m_pressedForClick = false;
};

class TGradientLabel : public TCustomGradientLabel {
    Q_OBJECT

public:
    using TCustomGradientLabel::TCustomGradientLabel;
};

} // namespace vx::reporter
