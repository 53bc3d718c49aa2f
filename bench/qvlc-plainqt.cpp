// qvlc-plainqt: the first-frame benchmark's window written as a plain Qt Widgets program, one
// widget per control: a QLabel per label (with its hint) and a QPlainTextEdit that fills the
// window and stands above the labels, as cmpqvl12 stacks its memo.
//   qvlc-plainqt --labels N [--name TITLE] [--text FILE]
// The labels are placed as qvlc-genscript places them; FILE holds the memo's text
// (qvlc-genscript --text).
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/ScriptGen.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int labels = 0;
    QString title = QStringLiteral("plainqt"), textFile;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--labels") labels = std::atoi(argv[i + 1]);
        else if (arg == "--name") title = QString::fromLocal8Bit(argv[i + 1]);
        else if (arg == "--text") textFile = QString::fromLocal8Bit(argv[i + 1]);
        else {
            std::fprintf(stderr, "usage: qvlc-plainqt --labels N [--name TITLE] [--text FILE]\n");
            return 2;
        }
    }
    QWidget window;
    window.setWindowTitle(title);
    window.resize(1024, 768);
    auto* memo = new QPlainTextEdit(&window);
    memo->setGeometry(0, 0, 1024, 768);
    if (!textFile.isEmpty()) {
        QFile file(textFile);
        if (file.open(QIODevice::ReadOnly)) memo->setPlainText(QString::fromUtf8(file.readAll()));
    }
    for (int i = 1; i <= labels; ++i) {
        const ScriptGen::LabelPlace place = ScriptGen::LabelAt(i);
        auto* label = new QLabel(QString::fromStdString(place.text), &window);
        label->move(place.left, place.top);
        label->setToolTip(QString::fromStdString(place.hint));
        label->adjustSize();
    }
    memo->raise();
    window.show();
    return QApplication::exec();
}
