#pragma once
// The dock classes that the styles recognise: a floating dock window (the
// Modern shadow looks draw tabs inside one differently) and its bases.

#include <QWidget>

namespace Norvo::GUI {

class BaseDock : public QWidget {
    Q_OBJECT
public:
    explicit BaseDock(QWidget* parent = nullptr);
};

class LineDock : public BaseDock {
    Q_OBJECT
public:
    explicit LineDock(QWidget* parent = nullptr);
};

class FloatingDock : public LineDock {
    Q_OBJECT
public:
    explicit FloatingDock(QWidget* parent = nullptr);
};

} // namespace Norvo::GUI
