/*
 * Sets the host's clock and checks the seconds that TimeOfDay derives from it.
 */
#include "ui/time_of_day.h"

#include "support/shell_fixture.h"

namespace tavo {
namespace {

using TimeOfDayTest = ShellFixture;

TEST_F(TimeOfDayTest, CountsSecondsSinceMidnightWithMilliseconds) {
  host.time = ClockTime{23, 59, 59, 800};
  // 23 * 3600 + 59 * 60 + 59 = 86399, plus 800 / 1000.
  EXPECT_EQ(TimeOfDay(app->dev), 86399.8L);
  host.time = ClockTime{12, 0, 0, 1};
  EXPECT_EQ(TimeOfDay(app->dev), 43200.001L);
  host.time = ClockTime{0, 0, 0, 0};
  EXPECT_EQ(TimeOfDay(app->dev), 0.0L);
}

}  // namespace
}  // namespace tavo
