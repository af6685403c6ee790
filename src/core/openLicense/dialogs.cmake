# Sources of this area, added to tw_app.
target_sources(tw_app PRIVATE
    core/openLicense/open_license.cpp
    core/openLicense/about_qt.cpp
    uis/openLicense/open_license.ui
    uis/openLicense/about.ui
    # The licence document lives in a collection of its own, so tw.qrc
    # keeps exactly the program's images and style sheet.
    static/licenses/licenses.qrc
)
