#pragma once
// Finding and clicking the named widgets of a form under test.
#include <QCheckBox>
#include <QPushButton>
#include <QWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace brindle::testing {

template <typename T>
T* child(QWidget& form, const char* name)
{
    T* w = form.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

inline void click(QWidget& form, const char* name)
{
    QTest::mouseClick(child<QPushButton>(form, name), Qt::LeftButton);
}

inline void tick(QWidget& form, const char* name)
{
    QTest::mouseClick(child<QCheckBox>(form, name), Qt::LeftButton);
}

}  // namespace brindle::testing
