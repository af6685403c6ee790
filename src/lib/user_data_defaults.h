#pragma once
// The user data file as the program first writes it, and the blocks that
// complete sections missing from files of older versions. All use CR LF and
// none ends with a line end; the blocks are appended as raw text.

#include <QString>

QString first_start_text();

QString setting_block();
QString config_block();
QString futures_block();
QString monitor_block();
QString update_block();
