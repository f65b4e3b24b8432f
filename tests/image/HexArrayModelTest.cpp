/*
 * Checks what a table view is told when the HexArray behind its model changes. The fixture
 * collects dataChanged notices in changes. These are delivered late, so a test must run
 * processEvents before it compares them, while header and row notices arrive during the call that
 * causes them. The choice of the next cell after an edit is tested apart from the model.
 */
#include "image/HexArrayModel.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

namespace liron {
namespace {

// The corners of a notice, zero-based and inclusive, in the model's rows, which leave out the
// image's header row.
struct Range {
    int top, left, bottom, right;
    friend bool operator==(const Range&, const Range&) = default;
};

class HexArrayModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Queued change notices need the application object of ImageTestMain.cpp.
        ASSERT_NE(QCoreApplication::instance(), nullptr);
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                             changes.push_back({topLeft.row(), topLeft.column(), bottomRight.row(), bottomRight.column()});
                         });
    }

    // Declared before model, which takes it at construction, as members are initialised in this
    // order.
    HexArray image;
    HexArrayModel model{image};
    std::vector<Range> changes;
};

TEST_F(HexArrayModelTest, HeadersAndShape)
{
    EXPECT_EQ(model.rowCount(), 127);
    EXPECT_EQ(model.columnCount(), 16);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "0");
    EXPECT_EQ(model.headerData(10, Qt::Horizontal).toString(), "a");
    EXPECT_EQ(model.headerData(15, Qt::Horizontal).toString(), "f");
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), "");

    int headerChanges = 0;
    QObject::connect(&model, &QAbstractItemModel::headerDataChanged, [&] { ++headerChanges; });
    // The argument counts rows, not bytes. Labelling many rows in one call gives one notice.
    image.LabelRows(8192);
    EXPECT_EQ(headerChanges, 1);
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), "0x00000");
    EXPECT_EQ(model.headerData(10, Qt::Vertical).toString(), "0x000a0");
    EXPECT_TRUE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
}

TEST_F(HexArrayModelTest, CellsAreShownAndEditedAsTyped)
{
    // 0x21 is row 2, column 1: the address divided by 16, and the remainder.
    image.PutByte(0x21, 0xab);
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), "AB");
    EXPECT_EQ(model.data(model.index(2, 1), Qt::EditRole).toString(), "AB");
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, (std::vector<Range>{{2, 1, 2, 1}}));

    changes.clear();
    ASSERT_TRUE(model.setData(model.index(3, 15), "zq1"));
    EXPECT_EQ(image.CellText(0x3f), "zq1");
    EXPECT_EQ(model.data(model.index(3, 15)).toString(), "zq1");
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, (std::vector<Range>{{3, 15, 3, 15}}));
}

TEST_F(HexArrayModelTest, ManyCellChangesBecomeOneNotice)
{
    std::vector<std::uint8_t> bytes(0x800, 0x5a);
    image.PutBytes(0x100, bytes.data(), bytes.size());  // runs past the 127 shown rows
    image.PutByte(0x35, 1);
    for (std::uint32_t address = 0x40; address < 0x60; ++address) {
        image.PutByte(address, 2);
    }
    EXPECT_TRUE(changes.empty());
    QCoreApplication::processEvents();
    // The block write covers rows 16 to 143 and is clipped at 126, 0x35 adds row 3, and the loop
    // adds rows 4 and 5. The joined range starts at row 3 and spans whole rows, though a lone cell
    // is reported exactly.
    EXPECT_EQ(changes, (std::vector<Range>{{3, 0, 126, 15}}));

    changes.clear();
    image.PutByte(0x10000, 1);  // a hidden row only
    QCoreApplication::processEvents();
    EXPECT_TRUE(changes.empty());
}

TEST_F(HexArrayModelTest, RowCountChangesAreToldAsRowsInsertedAndRemoved)
{
    int inserted = 0;
    int removed = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        inserted += last - first + 1;
    });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int first, int last) {
        removed += last - first + 1;
    });
    // Row counts of the image include the header row, so 8193 means 8192 data rows, 8065 more than
    // the 127 at the start.
    image.SetRowCount(8193);
    EXPECT_EQ(model.rowCount(), 8192);
    EXPECT_EQ(inserted, 8192 - 127);
    image.SetRowCount(65);
    EXPECT_EQ(model.rowCount(), 64);
    EXPECT_EQ(removed, 8192 - 64);
}

TEST(NextCellAfterEdit, TwoCharactersMoveOn)
{
    // Rows and columns count from 1 here. Exactly two characters move on; column 16 wraps to
    // column 1 of the next row, and in the last cell, 127,16 of 128 rows, the position stays put.
    const struct {
        int row, column, length, rowCount;
        GridCell next;
    } cases[] = {
        {3, 5, 2, 128, {3, 6}},    {3, 16, 2, 128, {4, 1}},   {3, 5, 1, 128, {3, 5}},
        {3, 5, 3, 128, {3, 5}},    {3, 5, 0, 128, {3, 5}},    {126, 16, 2, 128, {127, 1}},
        {127, 16, 2, 128, {127, 16}}, {127, 15, 2, 128, {127, 16}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NextCellAfterEdit(c.row, c.column, c.length, c.rowCount), c.next)
            << c.row << "," << c.column << " length " << c.length;
    }
}

}  // namespace
}  // namespace liron
