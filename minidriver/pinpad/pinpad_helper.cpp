// jurn-mdrv-pinpad: the window that asks the user to type the PIN on the reader's keypad, shown
// for the minidriver while the reader waits. It gets its texts as arguments (title, instruction,
// content, and the instruction and content after Cancel) and holds no PIN.
//
// It closes when its standard input ends (the minidriver's request, or the minidriver's process
// ending) or when it is told to terminate. Cancel on the screen does not stop the reader: the
// first press tells the user to cancel on the PIN pad; the window stays open.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <unistd.h>

namespace {

class PinPadDialog : public QDialog {
public:
    PinPadDialog(const QStringList& texts) : texts_(texts) {
        setWindowTitle(texts_.value(0));
        auto* layout = new QVBoxLayout(this);
        auto* top = new QHBoxLayout;
        icon_ = new QLabel;
        setIcon(QStyle::SP_MessageBoxInformation);
        instruction_ = new QLabel(texts_.value(1));
        QFont bold = instruction_->font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 1.2);
        instruction_->setFont(bold);
        top->addWidget(icon_);
        top->addWidget(instruction_, 1);
        layout->addLayout(top);
        content_ = new QLabel(texts_.value(2));
        content_->setWordWrap(true);
        layout->addWidget(content_);
        progress_ = new QProgressBar;
        progress_->setRange(0, 100);
        progress_->setTextVisible(false);
        layout->addWidget(progress_);
        auto* cancel = new QPushButton(tr("Cancel"));
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
        connect(cancel, &QPushButton::clicked, this, [this] { cancelPressed(); });

        // The bar is full after 30 seconds, the reader's time-out.
        elapsed_.start();
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this,
                [this] { progress_->setValue(static_cast<int>(std::min<qint64>(100, elapsed_.elapsed() / 300))); });
        timer->start(200);

        // End of standard input: the minidriver is done with the window.
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(input, &QSocketNotifier::activated, this, [] {
            char buffer[64];
            if (read(STDIN_FILENO, buffer, sizeof(buffer)) <= 0)
                QApplication::exit(0);
        });
    }

protected:
    // Esc and the window's close button count as Cancel: the window stays.
    void reject() override { cancelPressed(); }

private:
    void setIcon(QStyle::StandardPixmap which) { icon_->setPixmap(style()->standardIcon(which).pixmap(32, 32)); }
    void cancelPressed() {
        if (cancelled_)
            return;
        cancelled_ = true;
        instruction_->setText(texts_.value(3));
        content_->setText(texts_.value(4));
        setIcon(QStyle::SP_MessageBoxWarning);
    }

    QStringList texts_;
    QLabel* icon_ = nullptr;
    QLabel* instruction_ = nullptr;
    QLabel* content_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QElapsedTimer elapsed_;
    bool cancelled_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList texts;
    for (int i = 1; i < argc; ++i)
        texts << QString::fromUtf8(argv[i]);
    PinPadDialog dialog(texts);
    dialog.show();
    return app.exec();
}
