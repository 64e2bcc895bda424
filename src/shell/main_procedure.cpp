/*
 * Brings up the screen, shows the title, hands control to the main loop and closes the graphics
 * and the window once QuitCode is 45. The menu tables are filled first, because drawing and
 * tracking the menus read them. Initialise runs once before the screen is opened and once after
 * the title, and the working colours are set after the second run.
 */
#include "shell/main_procedure.h"

#include <filesystem>

#include "draw/kept_settings.h"
#include "device/screen_device.h"
#include "ui/file_window.h"
#include "ui/app_context.h"
#include "ui/initialise.h"
#include "ui/input_poll.h"
#include "shell/main_loop.h"
#include "view/main_frame.h"
#include "shell/menu_commands.h"
#include "shell/menu_tracker.h"

namespace tavo {

void ShowIntro(App& app) {
  Device& d = app.dev;
  int32_t cx = MaxX(d) / 2, cy = MaxY(d) / 2;
  {
    // The inner block ends the life of kept before the screen is cleared, so the large centred
    // title text does not carry over to later drawing.
    KeptSettings kept(d, KeptSettings::Text);
    SetDrawColor(d, 1);
    SetFillStyle(d, 0, 15);
    SetLineStyle(d, 0, 0, 3);
    DrawRectangle(d, cx - 300, cy - 170, cx + 300, cy + 170);
    SetLineStyle(d, 0, 0, 1);
    DrawRectangle(d, cx - 290, cy - 160, cx + 290, cy + 160);
    SetTextJustify(d, 1, 1);
    SetTextStyle(d, 1, 0, 48);
    OutTextXY(d, cx, cy - 90, "tAVo");
    SetTextStyle(d, 1, 0, 16);
    OutTextXY(d, cx, cy - 20, "Simulation dynamischer Systeme");
    OutTextXY(d, cx, cy + 15, "f\xFCr die Regelungstechnik");
    SetTextStyle(d, 0, 0, 11);
    // The literal is split because c is a hex digit: unsplit, the escape would run on into "cken".
    OutTextXY(d, cx, cy + 110, "Taste oder Maustaste dr\xFC" "cken");

    // 1000 passes with a delay of 10 ms each give the ten seconds.
    for (int pass = 0; pass < 1000; ++pass) {
      ProcessEvents(d);
      Delay(d, 10);
      if (KeyPressed(d.input)) {
        ReadKey(d.input, *d.host);
        // An extended key delivers two codes, 0 and then its own; the second is read too, so that
        // it does not reach the main loop as a key.
        if (KeyPressed(d.input)) ReadKey(d.input, *d.host);
        break;
      }
      PollInput(app);
      if (app.mouse.button == ButtonLeft || app.mouse.button == ButtonRight) break;
    }
  }
  SetDrawColor(d, app.shell.drawColorIndex);
  SetBackColor(d, app.shell.backColorIndex);
  ClearScreen(d);
  SetDrawColor(d, app.shell.drawColorIndex);
  SetBackColor(d, app.shell.backColorIndex);
}

void MainProcedure(App& app) {
  Device& d = app.dev;
  FillMenuTables(app.menus);
  Initialise(app);
  InitScreen(d);
  ShowSettingsPanel(d);

  app.mouse.button = ButtonConsumed;
  ClearScreen(d);
  std::error_code ec;
  // With the error_code overload a failed look-up throws nothing and counts as "not there", so the
  // title is shown.
  if (!std::filesystem::exists(ExistingFileFor("Intro"), ec)) ShowIntro(app);
  if (app.config.paletteLinesPresent) {
    // Entries 15 and 0 are the background and drawing colours set below, so these two lines
    // recolour the whole working screen.
    SetPaletteEntry(d, 15, app.config.paletteColor15);
    SetPaletteEntry(d, 0, app.config.paletteColor0);
  }
  app.shell.screenInversionEnabled = true;
  SetViewPort(d, 0, 0, MaxX(d), MaxY(d), false);
  ClearViewPort(d);
  SetViewPort(d, 0, 0, MaxX(d), MaxY(d), false);

  Initialise(app);
  // Set after Initialise, so these values stand whatever it stores; the device calls below must
  // use the same two numbers.
  app.shell.drawColorIndex = 0;
  app.shell.backColorIndex = 15;
  SetDrawColor(d, 0);
  SetBackColor(d, 15);
  ClearViewPort(d);

  // The palette column is drawn for the page held here, so the page is set before the first full
  // drawing.
  app.shell.PalettePage = 1;
  DrawWholeScreen(app);

  // From now on the pointer is on the screen, and every redraw takes it off and puts it back.
  app.view.pointerStaysDuringRedraw = false;
  while (app.shell.QuitCode != 45) MainLoopStep(app);

  BlankScreen(d);
  ShowSettingsPanel(d);
  CloseGraphics(d);
  d.host->closeMainWindow();
}

}  // namespace tavo
