// Fonts, metrics and the justified painting of horizontal and vertical text.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>

#include <climits>

#include "device/screen_device.h"
#include "support/device_fixture.h"
#include "support/scripted_host.h"

namespace tavo {
namespace {

constexpr Rgb kWhite = 0xFFFFFF, kGreen = 0x008000, kYellow = 0xFFFF00;

// The corners start the wrong way round, so the first matching pixel sets both of them, and a box
// that met no pixel still has x2 below x1 and counts as empty.
struct Bounds {
  int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;  // second corner exclusive
  bool empty() const { return x2 < x1; }
};

class TextTest : public DeviceFixture<640, 760> {
 protected:
  // Scans the whole surface and grows the box around the pixels for which pred is true. A single
  // match at (5, 7) gives the corners 5, 7 and 6, 8, so x2 - x1 is the width in pixels.
  template <class Pred>
  Bounds BoundsOf(Pred pred) {
    Bounds b;
    for (int y = 0; y <= MaxY(d); ++y)
      for (int x = 0; x <= MaxX(d); ++x)
        if (pred(Px(x, y))) {
          b.x1 = std::min(b.x1, x);
          b.y1 = std::min(b.y1, y);
          b.x2 = std::max(b.x2, x + 1);
          b.y2 = std::max(b.y2, y + 1);
        }
    return b;
  }
  // This leaves a solid green fill as the current style. A test has to set its own fill before
  // writing, or the text cell would be painted green and not stand out.
  void GreenSurface() {
    SetFillStyle(d, 1, 2);
    FillBar(d, 0, 0, 640, 760);
  }
};

// The size is set in pixels, not points, so the reference metrics don't depend on the resolution
// Qt assumes for the screen.
QFont Liberation(const char* family, int pixels) {
  QFont f(QString::fromLatin1(family));
  f.setPixelSize(pixels);
  return f;
}

TEST_F(TextTest, DeviceFontIsLiberationSerifAtElevenPoints) {
  // 11 * 96 / 72 is 14.67, rounded to 15.
  EXPECT_EQ(FontPixelSize(d), 15);  // 11 pt at 96 dpi
  EXPECT_EQ(ResolvedFontFamily(d), "Liberation Serif");
  const QFontMetrics fm(Liberation("Liberation Serif", 15));
  // The sample with trailing blanks checks that they count towards the width, as they do in
  // horizontalAdvance.
  for (const char* sample : {"Blockschaltbild", "Grafik f(t)  ", "W", "0.123456789"}) {
    EXPECT_EQ(TextWidth(d, sample), fm.horizontalAdvance(QString::fromLatin1(sample))) << sample;
  }
  EXPECT_EQ(TextHeight(d, "b"), fm.height());
  EXPECT_GT(TextWidth(d, "Blockschaltbild"), 80);
}

TEST_F(TextTest, FontTableAndReportedSettings) {
  // Fonts 3 and 4 lead to the same families as 0 and 1 and are reported as those. Numbers outside
  // the table are reported as 0, and their family and width are not compared.
  struct Case {
    int font;
    const char* family;  // nullptr: whatever the host picks
    int reported;
  } cases[] = {{0, "Liberation Sans", 0}, {1, "Liberation Serif", 1}, {2, "Liberation Mono", 2},
               {3, "Liberation Sans", 0}, {4, "Liberation Serif", 1}, {5, nullptr, 0},
               {-1, nullptr, 0}};
  for (const Case& c : cases) {
    SetTextStyle(d, c.font, 0, 14);
    if (c.family) {
      EXPECT_EQ(ResolvedFontFamily(d), c.family) << c.font;
      // 14 points at 96 dpi are 18.67 pixels, rounded to 19.
      EXPECT_EQ(TextWidth(d, "Eingabe"),
                QFontMetrics(Liberation(c.family, 19)).horizontalAdvance(QStringLiteral("Eingabe")))
          << c.font;
    }
    EXPECT_EQ(GetTextSettings(d).font, c.reported) << c.font;
  }
  // A negative size counts by its absolute value: -12 is reported as 12 and gives 12 * 96 / 72 =
  // 16 pixels.
  SetTextStyle(d, 2, 1, -12);
  SetTextJustify(d, 1, 2);
  const TextSettings t = GetTextSettings(d);
  EXPECT_EQ(t.direction, 1);
  EXPECT_EQ(t.size, 12);
  EXPECT_EQ(t.horizontal, 1);
  EXPECT_EQ(t.vertical, 2);
  EXPECT_EQ(FontPixelSize(d), 16);
  // Font, direction, size and justification are changed first, so the checks below pass only if
  // SetTextSettings really brings the values in t back.
  SetTextStyle(d, 1, 0, 11);
  SetTextJustify(d, 0, 0);
  SetTextSettings(d, t);
  EXPECT_EQ(GetTextSettings(d).font, 2);
  EXPECT_EQ(GetTextSettings(d).vertical, 2);
}

TEST_F(TextTest, TextIsWindows1252) {
  const QFontMetrics fm(Liberation("Liberation Serif", 15));
  EXPECT_EQ(TextWidth(d, "St\xFCtzstellen"), fm.horizontalAdvance(QString::fromUtf8("Stützstellen")));
  // Bytes 0x80 and 0x96 are the euro sign and the en dash in Windows-1252 but control characters
  // in Latin-1, so these two lines tell the encodings apart.
  EXPECT_EQ(TextWidth(d, "\x80"), fm.horizontalAdvance(QString(QChar(0x20AC))));
  EXPECT_EQ(TextWidth(d, "\x96"), fm.horizontalAdvance(QString(QChar(0x2013))));
}

// With a solid fill the text cell is painted, which shows the box exactly.
TEST_F(TextTest, JustificationPlacesTheTextBox) {
  const std::string text = "Hallo";
  const int w = TextWidth(d, text), h = TextHeight(d, text);
  const int x = 300, y = 200;
  for (int jh = 0; jh <= 2; ++jh)
    for (int jv = 0; jv <= 2; ++jv) {
      GreenSurface();
      SetBackColor(d, 15);
      SetFillStyle(d, 1, 14);
      SetTextJustify(d, jh, jv);
      OutTextXY(d, x, y, text);
      // The box and its glyphs contain no green, so whatever is not green belongs to the text.
      const Bounds b = BoundsOf([](Rgb p) { return p != kGreen; });
      // The halves are taken before multiplying, so odd sizes are not shifted by their full
      // extent. With w = 33, right justification moves the box by 32 and it ends one pixel right
      // of x. With jv = 0 the box stands on y; with jv = 2 it hangs from y, or from y - 1 if h is
      // odd.
      const int left = x - (w / 2) * jh, top = y + (h / 2) * jv - h;
      EXPECT_EQ(b.x1, left) << jh << jv;
      EXPECT_EQ(b.y1, top) << jh << jv;
      EXPECT_EQ(b.x2, left + w) << jh << jv;
      EXPECT_EQ(b.y2, top + h) << jh << jv;
      EXPECT_EQ(Px(left, top), kYellow) << jh << jv;  // the fill colour behind the glyphs
      EXPECT_FALSE(BoundsOf([](Rgb p) { return p == 0; }).empty());
    }
  // Painting the cell must leave the caller's fill style and colour as they were.
  EXPECT_EQ(d.st.fillStyle, FillStyle::Solid);
  EXPECT_EQ(d.st.fillColor, kYellow);
}

TEST_F(TextTest, WithoutFillOnlyBlackGlyphsInsideTheBox) {
  GreenSurface();
  SetFillStyle(d, 0, 0);
  SetDrawColor(d, 12);  // text ignores the draw colour
  SetTextJustify(d, 1, 1);
  OutTextXY(d, 300, 200, "Ausgabe");
  const int w = TextWidth(d, "Ausgabe"), h = TextHeight(d, "Ausgabe");
  const Bounds b = BoundsOf([](Rgb p) { return p != kGreen; });
  ASSERT_FALSE(b.empty());
  EXPECT_GE(b.x1, 300 - w / 2);
  EXPECT_LE(b.x2, 300 - w / 2 + w);
  EXPECT_GE(b.y1, 200 + h / 2 - h);
  EXPECT_LE(b.y2, 200 + h / 2);
  // Each pixel is either untouched or pure black, so smoothed glyph edges in mixed colours would
  // fail here, as would glyphs in the red draw colour.
  for (int yy = b.y1; yy < b.y2; ++yy)
    for (int xx = b.x1; xx < b.x2; ++xx) ASSERT_TRUE(Px(xx, yy) == kGreen || Px(xx, yy) == 0);
}

TEST_F(TextTest, HatchedFillPaintsTheBoxInTheBackgroundColour) {
  GreenSurface();
  SetFillStyle(d, 2, 12);
  SetBackColor(d, 14);
  SetFillStyle(d, 2, 12);
  OutTextXY(d, 100, 100, "Xy");
  const Bounds yellow = BoundsOf([](Rgb p) { return p == kYellow; });
  ASSERT_FALSE(yellow.empty());
  // The text is left justified here, so the painted box begins at x = 100 itself and is as wide as
  // the text.
  EXPECT_EQ(yellow.x1, 100);
  EXPECT_EQ(yellow.x2, 100 + TextWidth(d, "Xy"));
  EXPECT_TRUE(BoundsOf([](Rgb p) { return p == 0xFF0000; }).empty());  // never the fill colour
}

TEST_F(TextTest, OutTextWritesAtTheCurrentPositionInTheViewport) {
  SetViewPort(d, 100, 50, 400, 300, false);
  MoveTo(d, 10, 10);
  OutText(d, "Zeit");
  // Writing does not advance the current position.
  EXPECT_EQ(d.st.curX, 10);
  const QImage first = host.surface().copy();
  InitScreen(d);
  // InitScreen has cleared the surface and reset the viewport, so the same place is now given in
  // surface coordinates: 100 + 10 and 50 + 10.
  OutTextXY(d, 110, 60, "Zeit");
  EXPECT_TRUE(host.surface() == first);
  // Without this check two empty surfaces would pass the comparison as equal.
  EXPECT_FALSE(BoundsOf([](Rgb p) { return p == 0; }).empty());
}

TEST_F(TextTest, ClippedTextStaysInTheViewport) {
  SetViewPort(d, 100, 100, 130, 200, true);
  SetFillStyle(d, 1, 14);
  // The text starts at surface column 80 and is more than 80 pixels wide, so it crosses both the
  // left edge at 100 and the right edge at 130.
  OutTextXY(d, -20, 30, "Blockschaltbild");
  const Bounds b = BoundsOf([](Rgb p) { return p != kWhite; });
  EXPECT_EQ(b.x1, 100);
  EXPECT_EQ(b.x2, 130);
}

TEST_F(TextTest, VerticalTextRunsUpwardsFromTheCellCorner) {
  SetTextStyle(d, 1, 1, 11);
  const int h = TextHeight(d, "H");
  const std::string text = "Hallo Welt";
  const int w = TextWidth(d, text);
  OutTextXY(d, 200, 400, text);
  const Bounds b = BoundsOf([](Rgb p) { return p == 0; });
  ASSERT_FALSE(b.empty());
  // Cell corner (200, 400 - h); the text goes up from there, its top side facing left.
  EXPECT_GE(b.x1, 200 - 1);
  EXPECT_LE(b.x2, 200 + h + 1);
  EXPECT_LE(b.y2, 400 - h + 1);
  EXPECT_GE(b.y1, 400 - h - w - 2);
  EXPECT_LE(b.y1, 400 - h - w + 6);
  EXPECT_GT(b.y2 - b.y1, 3 * (b.x2 - b.x1));
  // The first letter sits at the bottom: "H" alone paints the same lowest rows.
  const QImage whole = host.surface().copy();
  InitScreen(d);
  // The vertical style has to outlast InitScreen, as it is not set again. A horizontal H would
  // stand on row 400, not one cell height above it.
  OutTextXY(d, 200, 400, "H");
  const Bounds hb = BoundsOf([](Rgb p) { return p == 0; });
  EXPECT_EQ(hb.y2, b.y2);
  for (int y = hb.y2 - 4; y < hb.y2; ++y)
    for (int x = 190; x < 230; ++x) EXPECT_EQ(Px(x, y), whole.pixel(x, y) & 0xFFFFFFu) << x << "," << y;
}

TEST_F(TextTest, VerticalTextIsTurnedEightyNineDegrees) {
  SetTextStyle(d, 1, 1, 11);
  const std::string rule(80, '_');
  const int len = TextWidth(d, rule);
  ASSERT_GT(len, 400);
  OutTextXY(d, 100, 740, rule);
  // Mean x of the rule's pixels near its bottom and near its top: it leans right by len * cot(89).
  auto meanX = [&](int y0, int y1) {
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 80; x < 160; ++x)
        if (Px(x, y) == 0) sum += x, ++n;
    return n ? sum / n : -1.0;
  };
  const Bounds b = BoundsOf([](Rgb p) { return p == 0; });
  const double bottom = meanX(b.y2 - 40, b.y2), top = meanX(b.y1, b.y1 + 40);
  ASSERT_GE(bottom, 0);
  ASSERT_GE(top, 0);
  // The two bands are 40 rows high, so their middles lie the full height less 40 apart. For a
  // height of 400 that is 360 * 0.01746, about 6.3 pixels, so exactly upright text would miss the
  // tolerance of 2.
  const double expected = (b.y2 - b.y1 - 40) * std::tan(1.0 * 3.14159265358979 / 180.0);
  EXPECT_NEAR(top - bottom, expected, 2.0);
}

TEST_F(TextTest, VerticalTextBoxIsPaintedTurned) {
  SetTextStyle(d, 1, 1, 11);
  GreenSurface();
  SetBackColor(d, 15);
  SetFillStyle(d, 1, 14);
  SetTextJustify(d, 2, 0);
  const std::string text = "Amplitude";
  const int w = TextWidth(d, text), h = TextHeight(d, text);
  OutTextXY(d, 300, 300, text);
  // Box top-left (x - dy, y - dx), h wide and w high, in the background colour; no cell fill.
  const Bounds white = BoundsOf([](Rgb p) { return p == kWhite; });
  EXPECT_EQ(white.x1, 300);
  // Right justification becomes a shift upwards, again by twice the halved width: with w = 61 the
  // box covers rows 240 to 300.
  EXPECT_EQ(white.y1, 300 - w / 2 * 2);
  EXPECT_EQ(white.x2, 300 + h);
  EXPECT_EQ(white.y2, 300 - w / 2 * 2 + w);
  EXPECT_TRUE(BoundsOf([](Rgb p) { return p == kYellow; }).empty());
}

TEST_F(TextTest, NothingIsWrittenWhileDrawingIsOff) {
  BlankScreen(d);
  SetFillStyle(d, 1, 14);
  OutTextXY(d, 100, 100, "Text");
  OutText(d, "Text");
  // The surface must still show one single colour, so neither the glyphs nor the filled cell
  // behind them may get through.
  EXPECT_TRUE(BoundsOf([](Rgb p) { return p != kWindowFaceColor; }).empty());
}

}  // namespace
}  // namespace tavo
