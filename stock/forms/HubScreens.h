#pragma once
// The screens the stock hub's buttons open: the one factory that creates
// them for a command of the hub (stock/HubCommands.h holds the commands'
// checks, fields and after-actions).  Screens of the folders built on the
// stock folder (purchasing, labels, price lists, stock reports) are opened
// through an opener the program sets for them when it starts (app/main.cpp);
// a screen that is not part of the program yet answers with the main menu's
// "not part of this version yet" message naming it.
//
//   setHubScreenOpener(HubScreen::StockTake, [](int iCoyCode, QWidget* owner) { ... });
//   openHubScreen(HubScreen::Suppliers, hub, owner);    // checks, screen, after-action
//   openHubScreen(HubScreen::Help, hub, owner);         // "The help file is not part of ..."
//   setHubScreenFactory(recorder);                      // tests: every screen goes to recorder
#include "stock/HubCommands.h"

#include <QString>

#include <functional>

class QWidget;

namespace brindle::stock::forms {

using stock::HubScreen;

// The name the message gives the screen.
QString hubScreenName(HubScreen screen);

// Creates the screen for the company, shows it modally over owner, frees it.
using HubScreenOpener = std::function<void(int iCoyCode, QWidget* owner)>;
// Sets (or, with an empty opener, removes) the opener of a screen.
void setHubScreenOpener(HubScreen screen, HubScreenOpener opener);

// While an opener runs: the MATCODE of the item the hub stood on when its
// button was pressed (the stock card shows it first); empty outside an
// opener and when the hub's list is empty.
QString hubScreenItem();

// The program's factory: the stock folder's own screens, the openers the
// program set, the structure screens (StructureScreens.h); any other screen
// answers with the message naming it and hands back that nothing changed.
HubScreenAnswer openProgramHubScreen(const HubScreenCall& call);
// Replaces the factory (tests); an empty one returns to the program's.
void setHubScreenFactory(stock::HubScreenFactory factory);

// Runs the hub's command over owner through the factory: its checks, the
// screen, modally, and what the hub does after it.
void openHubScreen(HubScreen screen, StockHub& hub, QWidget* owner);

} // namespace brindle::stock::forms
