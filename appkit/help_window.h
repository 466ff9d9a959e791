#pragma once
// The help window: one top-level window that shows the program's HTML help pages, with their links,
// back and forward. The presenter of the help seam that the programs install.

#include "store/help_topic.h"

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <QWindow>

#include <memory>

class QTextBrowser;

namespace vx {

class THelpWindow : public QWidget {
    Q_OBJECT

public:
    explicit THelpWindow(QWidget* parent = nullptr);
    void showPage(const QString& path);
    QString currentPage() const;

private:
    QTextBrowser* m_browser;
};

class QtHelpPresenter final : public HelpPresenter {
public:
    ~QtHelpPresenter() override;
    void showPage(const std::string& path) override;
    THelpWindow* window() const { return m_window.get(); }

private:
    // Keeps the window it stands on, and follows its going.
    void standOn(QWindow* owner);
    // Left open after the window it stands on has gone, it stands on that window's own owner, above which
    // the window manager keeps it (a stay-on-top window would hide it otherwise), or on nothing.
    void ownerGone();

    std::unique_ptr<THelpWindow> m_window; // made on the first page, kept (hidden) when closed
    QPointer<QWindow> m_owner;             // the modal window it stands on, if any
    QPointer<QWindow> m_ownersOwner;       // the window that one stands on
    QMetaObject::Connection m_ownerHides, m_ownerGoes;
    bool m_onModal = false;
    bool m_shown = false;
};

// Where a window of that frame size stands beside its owner's frame on the screen's free area: at its
// right or left where the whole window fits, else flush with the screen's edge on the side with more
// room, covering as little of the owner as it can; its top at the owner's top, kept on the screen.
QPoint besideOwner(const QRect& owner, const QSize& window, const QRect& screen);

} // namespace vx
