#pragma once
// What the main window folder offers the rest of the system.
class MainMenu;

// The main window, loaded by the first use (as the first touch of a window loaded it on the old platform);
// it stays loaded for the whole run.
MainMenu* MainMenuForm();
