// The one way a test reaches a control of a window: by the object name the window gives it.
//
// A window keeps its controls to itself; a test that presses a button or reads a box finds it by
// name, e.g.
//     auto& ok = testsupport::Control<QPushButton>(window, "pbuOK");
//     QTest::mouseClick(&ok, Qt::LeftButton);
// A control that is missing, of another type, or whose name more than one control carries fails
// the running test with a message that says which, and ends it by throwing, so that no test reads
// past a control it did not find.
#pragma once

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace testsupport {

// The readable name of a C++ type; the control classes of this program do not all carry Qt's
// type information, so the type is checked and named the C++ way.
inline std::string TypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
}

// The control of type W named objectName among the descendants of window.
template <class W>
W& Control(QWidget& window, const char* objectName) {
    const QString name = QString::fromLatin1(objectName);
    const QList<QWidget*> named = window.findChildren<QWidget*>(name);
    std::string problem;
    if (named.isEmpty()) {
        problem = "has no control named \"" + name.toStdString() + "\"";
    } else if (named.size() > 1) {
        problem = "has " + std::to_string(named.size()) + " controls named \"" + name.toStdString() + "\"";
    } else if (auto* control = dynamic_cast<W*>(named.front())) {
        return *control;
    } else {
        problem = "has the control \"" + name.toStdString() + "\" as a " + TypeName(typeid(*named.front())) +
                  ", not a " + TypeName(typeid(W));
    }
    const std::string where = "Window \"" + window.objectName().toStdString() + "\" (" +
                              window.metaObject()->className() + ") " + problem;
    ADD_FAILURE() << where;
    throw std::runtime_error(where);
}

template <class W>
W& Control(QWidget* window, const char* objectName) {
    if (window == nullptr) {
        ADD_FAILURE() << "No window to find the control \"" << objectName << "\" in";
        throw std::runtime_error("no window");
    }
    return Control<W>(*window, objectName);
}

}  // namespace testsupport
