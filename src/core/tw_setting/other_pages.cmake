# Sources of this area, added to tw_app.
target_sources(tw_app PRIVATE
    core/tw_setting/missing_keys.cpp
    core/tw_setting/background_color/background_color.cpp
    core/tw_setting/monitor_setting/monitor_setting.cpp
    core/tw_setting/shortcut_key/shortcut_key.cpp
    core/tw_setting/other/other.cpp
    core/tw_setting/what_new/what_new.cpp
)
# The auto-start helper of the other page, one backend per system.
if(WIN32)
    target_sources(tw_platform PRIVATE lib/auto_run_win.cpp)
else()
    target_sources(tw_platform PRIVATE lib/auto_run_xdg.cpp)
endif()
