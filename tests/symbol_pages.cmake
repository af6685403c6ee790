# Tests of this area.
tw_add_test(test_symbol_pages SOURCES test_symbol_pages.cpp LIBS tw_app)
