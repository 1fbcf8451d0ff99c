// The fixed English texts of judging a link: the verdict words, the names of
// what failed, the warnings, and the refusals of wrong cords and limits. The
// commands and traceloom-cli both take them from here, so a verdict reads the
// same wherever it is shown.
#pragma once

namespace traceloom::core {

// The verdict as replies and CSV cells carry it.
inline constexpr const char* kVerdictPass = "pass";
inline constexpr const char* kVerdictFail = "fail";

// What failed: a reason's `what`, stable words a page may key on.
inline constexpr const char* kWhatSpliceLoss = "splice loss";        // a non-reflective event's loss
inline constexpr const char* kWhatConnectorLoss = "connector loss";  // a reflective event's loss
inline constexpr const char* kWhatReflectance = "reflectance";
inline constexpr const char* kWhatLinkLoss = "link loss";
inline constexpr const char* kWhatAttenuation = "attenuation";

// How a reason and a warning name where they are: "Event 7 at 37,718.79 m",
// "Link 1,001.86–68,549.48 m", "Fibre 1,001.86–12,715.69 m".
inline constexpr const char* kEventAt = "Event ";
inline constexpr const char* kLinkFrom = "Link ";
inline constexpr const char* kFibreFrom = "Fibre ";

// Which direction's reflectance a reason of a fibre shot from both ends names.
inline constexpr const char* kFromAToB = " A→B";
inline constexpr const char* kFromBToA = " B→A";

// Warnings: the verdict stands, but the user should know.
inline constexpr const char* kNoLaunchConnector =
    "No connector found at the end of the launch cord: the link starts at ";
inline constexpr const char* kNoReceiveConnector =
    "No connector found at the start of the receive cord: the link ends at ";
inline constexpr const char* kLossNotMeasured = "loss not measured, counted as 0 dB";
inline constexpr const char* kAttenuationNotMeasured = "attenuation not measured, counted as 0 dB/km";
// A fibre shot from both ends: an event judged on one direction's loss alone,
// then why the other direction's trace could not be measured, in brackets.
inline constexpr const char* kOneWayLoss = "one-way loss, not averaged";

// Warnings that come with no verdict: nothing could be judged.
inline constexpr const char* kNothingToJudgeNoEvents = "No key events: nothing to judge";
inline constexpr const char* kNothingToJudgeNoGroupIndex =
    "No group index: the events' distances are unknown, nothing judged";
inline constexpr const char* kNothingToJudgeNoLink =
    "The launch and receive cords leave no link before the fibre end at ";

// Wrong cords and limits, refused before anything is judged. The texts
// naming a value end with it.
inline constexpr const char* kNotACordLength = "not a cord length in metres (a number of at least 0): ";
inline constexpr const char* kNotALimit = "not a limit (a number of at least 0, or null for off): ";
inline constexpr const char* kLimitsNotAnObject = "the limits must be a JSON object";
inline constexpr const char* kUnknownLimit = "unknown key `";
inline constexpr const char* kLimitsFileUnreadable = "Failed to read the limits file: ";
inline constexpr const char* kLimitsFileTooLarge = "The limits file is too large: ";
inline constexpr const char* kLimitsFileInvalid = "Invalid limits file ";

}  // namespace traceloom::core
