#include "editor/frm_favorites.h"

#include "editor/command_dialog.h"
#include "editor/date_wait_tag_writers.h"
#include "platform/text_codec.h"
#include "ui_frm_favorites.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileSystemModel>
#include <QStandardPaths>

namespace vx {

bool FrmFavoritesOpen = false;

QString favoritesFolder() {
    const QString home = QDir::homePath() + QStringLiteral("/Favorites");
    if (QFileInfo(home).isDir())
        return home;
    const QString data =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Favorites");
    QDir().mkpath(data);
    return data;
}

namespace {

bool isShortcut(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QStringLiteral("url"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QStringLiteral("desktop"), Qt::CaseInsensitive) == 0;
}

// Where the favourites come from, and how one gets there: the tree alone, empty at first, says neither.
QString favoritesNote(const QString& root) {
    bool any = false;
    for (QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories); !any && it.hasNext();)
        any = isShortcut(it.next());
    const QString where = u"Your favourites are the web links (.url or .desktop files) in %1."_qs.arg(
        QDir::toNativeSeparators(root));
    return any ? where
               : u"No favourites yet. "_qs + where +
                     u" Drag a link from your browser into that folder to list it here."_qs;
}

} // namespace

TfrmFavorites::TfrmFavorites(QWidget* parent, const QString& root)
    : QDialog(parent), m_ui(std::make_unique<Ui::TfrmFavorites>()), m_model(new QFileSystemModel(this)) {
    m_ui->setupUi(this);
    m_ui->lblFavoritesNote->setText(favoritesNote(root));
    setWindowModality(Qt::WindowModal);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    m_ui->btnOK->setEnabled(false);
    m_model->setOption(QFileSystemModel::DontWatchForChanges);
    m_model->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    m_model->setRootPath(root);
    m_ui->tvwFavorites->setModel(m_model);
    m_ui->tvwFavorites->setRootIndex(m_model->index(root));
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_ui->tvwFavorites->hideColumn(column);
    connect(m_ui->tvwFavorites->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TfrmFavorites::SelectionChange);
    connect(m_ui->tvwFavorites, &QTreeView::doubleClicked, this, [this] {
        if (m_ui->btnOK->isEnabled())
            accept();
    });
}

TfrmFavorites::~TfrmFavorites() = default;

QString TfrmFavorites::selectedShortcut() const {
    const QModelIndex current = m_ui->tvwFavorites->currentIndex();
    if (!current.isValid() || m_model->isDir(current))
        return {};
    const QString path = m_model->filePath(current);
    return isShortcut(path) ? path : QString();
}

void TfrmFavorites::SelectionChange() {
    m_ui->btnOK->setEnabled(!selectedShortcut().isEmpty());
}

void TfrmFavorites::done(int result) {
    if (result == QDialog::Accepted) {
        const QString path = selectedShortcut();
        if (path.isEmpty())
            return;
        QFile file(path);
        const QByteArray contents = file.open(QIODevice::ReadOnly) ? file.read(1 << 20) : QByteArray();
        m_address = favoriteAddress(utf8OrCp1252ToCp1252(contents.toStdString()));
    }
    QDialog::done(result);
}

} // namespace vx
