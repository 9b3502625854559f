#pragma once

// Limits for waits whose length is not what a test judges: far above what an
// exchange takes on a busy two-core machine or under an emulator, so that the
// verdict comes from the event itself, never from the clock.
namespace generous {

constexpr int seconds = 120;
constexpr int milliseconds = seconds * 1000;

} // namespace generous
