# Sources of this area, added to tw_app.
