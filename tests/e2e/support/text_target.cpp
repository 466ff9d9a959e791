// The end-to-end tests' target program: a plain text window, as a user's editor would be. It writes what
// it holds to a file (--out) whenever that changes, and its window id beside it (--out + ".wid") once
// the window is shown, so a test reads exactly what the X server delivered.

#include <QApplication>
#include <QCommandLineParser>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTextDocument>
#include <QTimer>

namespace {

void writeFile(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(data);
        file.commit();
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption title(QStringLiteral("title"), QStringLiteral("window title"),
                                   QStringLiteral("text"), QStringLiteral("Vexaro Target"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("file for the text"),
                                 QStringLiteral("path"));
    // A program that does not ask for the focus itself: whoever starts it activates it.
    const QCommandLineOption passive(QStringLiteral("passive"), QStringLiteral("do not ask for the focus"));
    parser.addOptions({title, out, passive});
    parser.process(app);
    const QString outPath = parser.value(out);

    QPlainTextEdit edit;
    edit.setWindowTitle(parser.value(title));
    edit.resize(400, 300);
    if (parser.isSet(passive))
        edit.setAttribute(Qt::WA_ShowWithoutActivating);
    edit.show();
    if (!parser.isSet(passive))
        edit.activateWindow();

    QString written;
    QTimer flush;
    QObject::connect(&flush, &QTimer::timeout, &edit, [&] {
        // As typed: the plain text would turn a no-break space into a space.
        QString text = edit.document()->toRawText();
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
            .replace(QChar::LineSeparator, QLatin1Char('\n'));
        if (text != written && !outPath.isEmpty()) {
            writeFile(outPath, text.toUtf8());
            written = text;
        }
    });
    flush.start(10);
    QTimer::singleShot(0, &edit, [&] {
        if (!outPath.isEmpty())
            writeFile(outPath + QStringLiteral(".wid"),
                      QByteArray::number(static_cast<qulonglong>(edit.winId())));
    });
    return app.exec();
}
