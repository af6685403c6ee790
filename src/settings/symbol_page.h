#pragma once
// What the stock page and the futures page share: filling the form from
// their section of the user data file, checking the codes as typed (offering
// the form the services answer where one would plainly fail), the
// confirmation box, saving and sending. The pages differ only in the data
// of SymbolPageKind.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>
#include <utility>

#include "dialogs/message_box.h"
#include "app/signals.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

// The widgets of either form that the shared logic reads and fills.
struct SymbolForm {
    std::array<QLineEdit*, 4> codes;
    std::array<QRadioButton*, 3> modes;  // display modes 1 to 3
    QComboBox* interval;
};

struct SymbolPageKind {
    QString section;
    void (BaseSignal::*apply_signal)(SymbolSettings);
    // Emitted when the user answers the confirmation with "不在提示".
    void (BaseSignal::*quiet_signal)();
    // Appended when the section is missing; keys missing from the section
    // are completed in the file too. Null: the page adds nothing.
    QString (*default_block)();
    // A prefix the ticker puts before each code itself ("nf_"), dropped
    // where the user typed it; empty: none.
    QString own_prefix;
    // The form the services answer, for a code that would plainly fail as
    // typed; nullopt: none to offer.
    std::optional<QString> (*correction)(const QString& code);
    // The price monitor watches this list: a code replaced takes its
    // place's thresholds with it.
    bool watched = false;
};

class SymbolPage : public QWidget {
    Q_OBJECT
public:
    // Milliseconds and stored text of the interval items, by combo index.
    static constexpr std::array<int, 6> interval_time = {2000, 3000, 4000, 6000, 8000, 10000};
    static constexpr std::array<const char*, 6> interval_items = {"2 秒", "3 秒", "4 秒",
                                                                  "6 秒", "8 秒", "10 秒"};
    // A stored interval text in milliseconds; a text of no item is 2000.
    static int interval_from_text(const QString& text);
    // Full-width letters, digits and signs, as an input method gives them,
    // in half width.
    static QString half_width(const QString& text);

    // The codes to use, gaps closed up; nullopt after telling the user why.
    std::optional<QStringList> data_verification(const QString& symbol_1, const QString& symbol_2,
                                                 const QString& symbol_3, const QString& symbol_4);
    // Codes read from the file, trimmed and used as stored, except that one
    // that would corrupt a request is left out (all of them told in one box)
    // and the others still count.
    std::optional<QStringList> stored_codes(const std::array<QString, 4>& stored);
    // The confirmation box: false when the user cancelled.
    bool msg();
    // Writes the section's six keys; false when the file was left as it is.
    bool user_data_save(const QString& symbol_1, const QString& symbol_2, const QString& symbol_3,
                        const QString& symbol_4);

    BaseSignal* base_signal;
    bool msg_status;
    int mode = 1;
    MessageBox message_box;
    QString user_data_path;

protected:
    SymbolPage(SymbolPageKind kind, BaseSignal* base_signal, QWidget* parent, bool msg_status);
    // Called once the form is built: the popup view and the stored values.
    void bind_form(const SymbolForm& form);
    // Apply: check, confirm, save, then send.
    void apply();

private:
    using Codes = std::array<QString, 4>;
    // The codes, one that would corrupt a request left empty, and a line
    // naming each such one.
    static std::pair<Codes, QString> usable(const Codes& typed);
    // Code 1 given and no code that would corrupt a request, gaps kept;
    // nullopt after telling the user why not.
    std::optional<Codes> checked(const Codes& typed);
    Codes without_own_prefix(Codes codes) const;
    // The codes with the corrections the user accepted; nullopt when the
    // user cancelled.
    std::optional<Codes> corrected(const Codes& codes);
    // The codes with the gaps closed; nullopt after telling of equal ones.
    std::optional<QStringList> distinct(const Codes& codes);
    // The stock list as the file holds it now, gaps closed.
    QStringList stored_list() const;
    // Clears the thresholds of the places whose code was replaced, and
    // tells the user which.
    void clear_replaced_thresholds(const QStringList& before, const QStringList& after);
    void load();
    void show_mode(const QString& text);
    int checked_mode() const;

    SymbolPageKind kind_;
    SymbolForm form_{};
};
