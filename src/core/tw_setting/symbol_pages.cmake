# Sources of this area, added to tw_app.
target_sources(tw_app PRIVATE
    core/tw_setting/symbol_page.cpp
    core/tw_setting/base/base.cpp
    core/tw_setting/futures/futures.cpp
    uis/tw_setting/base/base.ui
    uis/tw_setting/futures/futures.ui
)
