#pragma once

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

// A screen's page that scrolls as a whole, as the kit's lists live in: a button above (a control
// outside the list), then the scroll area. Answers the layout of the scrolled content.
inline QVBoxLayout* scrollingPage(QWidget* window, QScrollArea*& area) {
    auto* col = new QVBoxLayout(window);
    col->addWidget(new QPushButton(QStringLiteral("first"), window));
    area = new QScrollArea(window);
    area->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* contentCol = new QVBoxLayout(content);
    area->setWidget(content);
    col->addWidget(area, 1);
    return contentCol;
}
