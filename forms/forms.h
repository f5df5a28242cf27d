#pragma once
// The designed forms. Referring to a form that is not loaded loads it from its design.
#include "runtime/form.h"

namespace forms {

runtime::Form& frmMain();          // the start mole; during a round the digit bar
runtime::Form& frmBase();          // the mole that rises during a round
runtime::Form& frmTalk();          // the speech balloon of the start prompt
runtime::Form& frmSCO();           // the score plate
runtime::Form& frm_RGN_Picture();  // holds the shape pictures; never shown
runtime::Form& frmMenu();          // hosts the pop-up menu; never shown
runtime::Form& frm_Version();      // the version dialog

runtime::Label& frmSCO_Label1();

// The pop-up menu of the main window, at the pointer; returns once it has closed.
void ShowPopupMenu();
// Rewrites the five high-score lines of the menu from the table.
void RefreshHiScoreMenu();

// Command ids of the menu items that do something when chosen, and of the submenu.
constexpr int kMenuHiScore = 99;        // the high-score submenu, refreshed as it opens
constexpr int kMenuHiScoreFirst = 100;  // its five lines: 100 to 104
constexpr int kMenuVersion = 200;
constexpr int kMenuEnd = 300;

// Every form back to not loaded, with no handler run and no native call: the one explicit
// reset that gives a test a fresh program start.
void ResetFormsForNewRun();

}  // namespace forms
