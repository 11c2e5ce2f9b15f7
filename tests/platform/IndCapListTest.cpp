// The one-row Ind/Cap list: the item at the top is the choice, and only
// scrolling changes it.
#include "platform/IndCapList.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

TEST(IndCapList, TheTopItemIsTheChoiceAndScrollingMovesIt)
{
    IndCapList list;
    EXPECT_EQ(IndCapList::Items(), QStringList({"Ind", "Cap"}));
    EXPECT_EQ(list.height(), IndCapList::Height);
    EXPECT_EQ(list.TopIndex(), 0);
    EXPECT_EQ(list.TopItem(), "Ind");

    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(&list, &down);
    EXPECT_EQ(list.TopItem(), "Cap");
    QCoreApplication::sendEvent(&list, &down);  // the last item stays on top
    EXPECT_EQ(list.TopIndex(), 1);

    const QPointF at(5, 5);
    QWheelEvent up(at, at, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&list, &up);
    EXPECT_EQ(list.TopItem(), "Ind");
    list.SetTopIndex(5);
    EXPECT_EQ(list.TopIndex(), 1);
}

}  // namespace
