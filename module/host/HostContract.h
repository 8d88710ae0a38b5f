#pragma once
// The host app's side of the bridge as the module uses it: every Android activity method and iOS
// function the module calls besides the scenes' ready messages (those are in the scene table,
// module/scenes/Scenes.cpp). The C API hands both to hosts (orvex_contract_name), so the desktop
// app and the headless player answer exactly these.
//
// A notification (scene ready, turn the screen, leave, loading done) goes on iOS as the text of
// `iOSLog`; a call with an argument (a photo's path, share information) has its own iOS function.

namespace orvex {

inline constexpr const char* IOS_LOG_FUNCTION = "iOSLog";
inline constexpr const char* IOS_SCREENSHOT_FUNCTION = "iOSScreenShotImgPath";
inline constexpr const char* IOS_TREASURE_SHARE_FUNCTION = "iOSTreasureGameShare";

inline constexpr const char* HOST_SET_LANDSCAPE = "SetLandscape";
inline constexpr const char* HOST_OPEN_SHOPPING_PAGE = "OpenShoppingPage";
inline constexpr const char* HOST_FINISH = "finish";
inline constexpr const char* HOST_HIDE_LOADING = "hideLoading";
inline constexpr const char* HOST_SAVE_IMAGE = "saveImage";
inline constexpr const char* HOST_TREASURE_SHARE = "TreasureGameShareInfo";

struct HostMethod {
    // The Android activity method.
    const char* activityMethod;
    // The iOS function; for a notification `iOSLog`, which receives the method's name as its text.
    const char* iosFunction;
};

inline constexpr HostMethod HOST_METHODS[] = {
    {HOST_SET_LANDSCAPE, IOS_LOG_FUNCTION}, {HOST_OPEN_SHOPPING_PAGE, IOS_LOG_FUNCTION}, {HOST_FINISH, IOS_LOG_FUNCTION},
    {HOST_HIDE_LOADING, IOS_LOG_FUNCTION},  {HOST_SAVE_IMAGE, IOS_SCREENSHOT_FUNCTION},  {HOST_TREASURE_SHARE, IOS_TREASURE_SHARE_FUNCTION},
};

// Every iOS function, in the order the host lists them.
inline constexpr const char* IOS_FUNCTIONS[] = {IOS_LOG_FUNCTION, IOS_SCREENSHOT_FUNCTION, IOS_TREASURE_SHARE_FUNCTION};

// Whether the method is a notification (it has no argument and goes through iOSLog on iOS).
inline constexpr bool IsNotification(const HostMethod& method) { return method.iosFunction == IOS_LOG_FUNCTION; }

}  // namespace orvex
