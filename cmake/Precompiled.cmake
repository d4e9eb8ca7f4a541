# Precompiled headers: Qt, nlohmann/json and the standard library are parsed once per build, not once
# per source file. Two shared headers, one for the application and one for the tests (which add
# GoogleTest and QTest); every target reuses one of them, so each is compiled once.
set(_tarvelo_pch_common
  <algorithm> <functional> <map> <memory> <optional> <string> <vector>
  <QApplication> <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QHash> <QJsonDocument>
  <QObject> <QPointer> <QString> <QStringList> <QTimer> <QUrl>
  <QAbstractButton> <QCheckBox> <QComboBox> <QDialog> <QFrame> <QHBoxLayout> <QLabel> <QLineEdit>
  <QPainter> <QPushButton> <QScrollArea> <QToolButton> <QVBoxLayout> <QWidget>
  <QNetworkAccessManager> <QNetworkReply> <QTcpServer> <QTcpSocket>
  <nlohmann/json.hpp>)

# A precompiled header is only used with the macros it was made with, so each target that reuses one
# also takes the libraries of its header (their QT_*_LIB definitions and include folders).
set(_tarvelo_pch_libs_app Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network nlohmann_json::nlohmann_json)
set(_tarvelo_pch_libs_tests ${_tarvelo_pch_libs_app} Qt6::Test GTest::gtest GTest::gmock)

add_library(tarvelo_pch_app STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(tarvelo_pch_app PRIVATE ${_tarvelo_pch_libs_app})
target_precompile_headers(tarvelo_pch_app PRIVATE ${_tarvelo_pch_common})
set_target_properties(tarvelo_pch_app PROPERTIES AUTOMOC OFF)

# The tests' header, where the test libraries are (the Windows build has them with its tests only).
if(TARGET Qt6::Test AND TARGET GTest::gtest)
  # QTest defines the test's source and build folders (for QFINDTESTDATA, which nothing here uses);
  # they differ from folder to folder and would keep the tests' header from being used anywhere.
  get_target_property(_qt_test_defs Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
  list(FILTER _qt_test_defs EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
  set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS ${_qt_test_defs})

  add_library(tarvelo_pch_tests STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
  target_link_libraries(tarvelo_pch_tests PRIVATE ${_tarvelo_pch_libs_tests})
  target_precompile_headers(tarvelo_pch_tests PRIVATE ${_tarvelo_pch_common} <gtest/gtest.h> <QTest> <QSignalSpy>
                            <QTemporaryDir> "${PROJECT_SOURCE_DIR}/tests/support/QtPrinters.h")
  set_target_properties(tarvelo_pch_tests PROPERTIES AUTOMOC OFF)
  # Test code is compiled without optimisation (the application's libraries keep theirs): each case
  # runs once, and optimising it would take most of the build's time. A header is only reused with
  # the optimisation it was made with, so its header gets the same.
  set(_tarvelo_pch_options_tests -O0)
  target_compile_options(tarvelo_pch_tests PRIVATE ${_tarvelo_pch_options_tests})
endif()

# tarvelo_use_pch(<app|tests> <targets...>)
function(tarvelo_use_pch kind)
  foreach(_t ${ARGN})
    target_link_libraries(${_t} PRIVATE ${_tarvelo_pch_libs_${kind}})
    target_compile_options(${_t} PRIVATE ${_tarvelo_pch_options_${kind}})
    target_precompile_headers(${_t} REUSE_FROM tarvelo_pch_${kind})
  endforeach()
endfunction()
