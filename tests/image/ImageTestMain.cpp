#include <gtest/gtest.h>

#include <QCoreApplication>

// One application object for the whole run: the grid model's queued change notices need its
// event loop, and no test depends on which test made it.
int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
