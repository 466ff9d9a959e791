#pragma once
// The help window: one top-level window that shows the program's HTML help pages, with their links,
// back and forward. The presenter of the help seam that the programs install.

#include "store/help_topic.h"

#include <QWidget>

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
    void showPage(const std::string& path) override;
    THelpWindow* window() const { return m_window.get(); }

private:
    std::unique_ptr<THelpWindow> m_window; // made on the first page, kept (hidden) when closed
};

} // namespace vx
