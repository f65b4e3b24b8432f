#include "WindowFixture.h"

#include "app/HexBufferForm.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTabWidget>
#include <QWindow>

#include <qpa/qwindowsysteminterface.h>

#include <atomic>
#include <chrono>
#include <optional>

namespace liron::testing {
namespace {

// Input that reaches the window through the window system's queue, as a real click or key
// does: it waits there until the window's thread next processes events.
void QueueClick(QWidget* widget)
{
    QWindow* window = widget->window()->windowHandle();
    const QPointF local = widget->mapTo(widget->window(), widget->rect().center());
    const QPointF global = widget->mapToGlobal(widget->rect().center());
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
}

void QueueKey(QWidget* window, int key)
{
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window->windowHandle(), QEvent::KeyPress, key, Qt::NoModifier);
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window->windowHandle(), QEvent::KeyRelease, key, Qt::NoModifier);
}

int CountSent(const EmulatedProgrammer& programmer, std::uint8_t b0, std::uint8_t b1)
{
    int count = 0;
    for (const CommandPacket& packet : programmer.SentPackets()) {
        count += packet[0] == b0 && packet[1] == b1 ? 1 : 0;
    }
    return count;
}

class OperationInputTest : public WindowTest {
protected:
    // An Atmega128 image of varied bytes in the shown Flash buffer.
    void StartWithImage()
    {
        Start(true);
        Choose("ComboBox7", 3);
        MemoryImages& images = form->Images();
        for (std::uint32_t address = 0; address < 0x20000; ++address) {
            images.flash.PutByte(address, static_cast<std::uint8_t>(address * 13 + 1));
        }
        images.flash.SetRowCount(0x20000 / 16 + 1);
        images.flashArrayEmpty = false;
        form->Form2().ShowBesideMainWindow();
        QCoreApplication::processEvents();
        programmer.ClearRecord();
    }
    // Runs `action` on the transfer `after` transfers from now, once.
    void AtTransfer(long long after, std::function<void()> action)
    {
        const long long at = usb.TransferCount() + after;
        usb.SetTransferHook([at, action = std::move(action), done = false](long long index) mutable {
            if (!done && index >= at) {
                done = true;
                action();
            }
        });
    }
};

TEST_F(OperationInputTest, ClicksMadeDuringAWriteAreDroppedNotReplayedAfterIt)
{
    // Both ways a transfer runs: called between paints, and handed to the worker thread.
    for (const auto delay : {std::chrono::microseconds(0), std::chrono::microseconds(100)}) {
        SCOPED_TRACE(delay.count());
        StartWithImage();
        programmer.SetTransferDelay(delay);
        auto* write = Find<QPushButton>("Button3");
        auto* tabs = Find<QTabWidget>("PageControl1");
        AtTransfer(20, [&] {
            QMetaObject::invokeMethod(form.get(), [&] {
                for (int click = 0; click < 3; ++click) {
                    QueueClick(write);
                }
                QueueClick(tabs->tabBar());
            }, Qt::QueuedConnection);
        });

        QTest::mouseClick(write, Qt::LeftButton);
        QTest::qWait(50);

        EXPECT_EQ(CountSent(programmer, 0xAC, 0x53), 1);     // one ProgrammingEnable: one write
        EXPECT_EQ(CountSent(programmer, 0x4C, 0x40), 512);   // every page once
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_TRUE(form->Form2().isVisible());
        EXPECT_EQ(LogLines(), QStringList{"Программирование выполнено"});
        usb.SetTransferHook({});
    }
}

TEST_F(OperationInputTest, TheBusyPointerShowsWhileAnOperationRuns)
{
    StartWithImage();
    std::optional<Qt::CursorShape> during;
    AtTransfer(20, [&] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        during = cursor != nullptr ? cursor->shape() : Qt::ArrowCursor;
    });

    QTest::mouseClick(Find<QPushButton>("Button3"), Qt::LeftButton);

    EXPECT_EQ(during, Qt::BusyCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    usb.SetTransferHook({});
}

TEST_F(OperationInputTest, EscStopsALongWriteAfterTheCurrentTransfer)
{
    StartWithImage();
    // Long enough that the window's thread gets to the key on a loaded machine, under wine too.
    programmer.SetTransferDelay(std::chrono::milliseconds(1));
    // The key is pressed on the window's own thread; the transfer then running may be on another.
    AtTransfer(30, [this] {
        QMetaObject::invokeMethod(form.get(), [this] { QueueKey(form.get(), Qt::Key_Escape); }, Qt::QueuedConnection);
    });

    QTest::mouseClick(Find<QPushButton>("Button3"), Qt::LeftButton);

    EXPECT_LT(CountSent(programmer, 0x4C, 0x40), 100);
    EXPECT_EQ(programmer.SentPackets().back()[0], 0xAA);  // the chip is let out of programming mode
    EXPECT_EQ(LogLines(), QStringList{"Операция остановлена пользователем"});
    EXPECT_TRUE(Find<QPushButton>("Button3")->isEnabled());

    // The next operation runs whole.
    usb.SetTransferHook({});
    programmer.ClearRecord();
    QTest::mouseClick(Find<QPushButton>("Button4"), Qt::LeftButton);
    EXPECT_TRUE(LogLines().first().startsWith("Ошибка сравнения по адресу: ")) << LogLines().join('|').toStdString();
    int requests = 0;
    for (const CommandPacket& packet : programmer.SentPackets()) {
        requests += packet[0] == 0x20 || packet[0] == 0x28 ? 1 : 0;
    }
    EXPECT_EQ(requests, 2048);
}

TEST_F(OperationInputTest, AStalledProgrammerStopsTheOperationWithinSeconds)
{
    StartWithImage();
    programmer.StallAfter(10, std::chrono::milliseconds(100));
    const long long start = usb.TransferCount();
    QElapsedTimer timer;
    timer.start();

    QTest::mouseClick(Find<QPushButton>("Button4"), Qt::LeftButton);

    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(usb.TransferCount() - start, 13);
    EXPECT_EQ(LogLines(), (QStringList{"Программатор не отвечает: операция остановлена",
                                       "Внимание: ошибок обмена с программатором - 3. Результат не подтвержден, "
                                       "повторите операцию"}));
}

// A Flash read, and the fuse read of the configuration tab: each on a programmer of its own,
// since the stall lasts.
class ClosingDuringAnOperationTest : public OperationInputTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ClosingDuringAnOperationTest, StopsItThenCloses)
{
    Start(true);
    Choose("ComboBox7", 3);
    programmer.SetTransferDelay(std::chrono::microseconds(100));
    const long long start = usb.TransferCount();
    AtTransfer(2, [this] {
        QMetaObject::invokeMethod(form.get(), [this] { form->close(); }, Qt::QueuedConnection);
    });
    // The window keeps painting during a transfer, so the request is taken within it.
    programmer.StallAfter(3, std::chrono::milliseconds(40));

    Find<QPushButton>(GetParam())->click();

    EXPECT_EQ(LogLines().first(), QStringLiteral("Операция остановлена пользователем"));
    EXPECT_LT(usb.TransferCount() - start, 10);
    EXPECT_TRUE(form->isVisible());  // nothing in use was torn down
    QTest::qWait(20);
    EXPECT_FALSE(form->isVisible());
    usb.SetTransferHook({});
}

INSTANTIATE_TEST_SUITE_P(FlashAndFuseRead, ClosingDuringAnOperationTest, ::testing::Values("Button5", "Button14"));

}  // namespace
}  // namespace liron::testing
