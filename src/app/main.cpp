// The window program: creates the four windows in order and runs the event loop; the start-up
// timer of the main window then runs the main procedure, whose own loops keep the window alive.
#include <QApplication>
#include <QScreen>

#include <clocale>
#include <memory>

#include "device/qt/error_window.h"
#include "device/qt/file_window.h"
#include "device/qt/main_window.h"
#include "device/qt/param_window.h"
#include "device/qt/qt_host.h"
#include "device/qt/qt_translation.h"
#include "device/runtime_folder.h"
#include "device/screen_device.h"
#include "ui/app_context.h"
#include "shell/main_procedure.h"

int main(int argc, char** argv) {
  tavo::EnsureRuntimeFolder();
  QApplication qapp(argc, argv);
  qapp.setQuitOnLastWindowClosed(false);
  // Qt took the user's locale; every number on the screen, in dialogs and in files keeps the point.
  std::setlocale(LC_NUMERIC, "C");
  tavo::InstallGermanQtTexts(qapp);

  tavo::Tfrm_tavoDOS window;
  // Without a window manager a maximize request does nothing, so take the screen's size as well.
  if (QScreen* screen = qapp.primaryScreen()) window.setGeometry(screen->availableGeometry());
  tavo::Tfrm_Dateien fileWindow(&window);
  tavo::Ttv_popwin errorWindow(&window);
  tavo::TtAvo_paramEin paramWindow(&window);

  QStringList args = qapp.arguments();
  args.removeFirst();
  tavo::QtHost host(window, errorWindow, args);
  host.attachDialogs(&fileWindow, &paramWindow);
  auto app = std::make_unique<tavo::App>();
  tavo::AttachDevice(app->dev, host);
  host.attachInput(&app->dev.input);
  window.input = &app->dev.input;
  window.Image_tavo->input = &app->dev.input;
  window.onShown = [&] { tavo::InitScreen(app->dev); };

  window.onStart = [&] { tavo::MainProcedure(*app); };
  window.showMaximized();
  window.Timer1->start();
  return qapp.exec();
}
