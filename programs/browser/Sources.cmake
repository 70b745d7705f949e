# The browser's composition sits above every window folder: it joins the shell with the page
# container (which itself builds on the shell) and, as they come, the page form and the panels.
veltrana_library(veltrana_browser
  SOURCES
    browser/Browser.cpp browser/Browser.h
    browser/BrowserApps.cpp browser/BrowserApps.h
    browser/LastPagesKeeper.cpp browser/LastPagesKeeper.h
    browser/LazyFramePages.cpp browser/LazyFramePages.h
    browser/PageContainerAdapter.cpp browser/PageContainerAdapter.h
    browser/PageFormAdapter.cpp browser/PageFormAdapter.h
    browser/TerminationSignals.cpp browser/TerminationSignals.h
  LIBS veltrana_shell veltrana_pageview veltrana_mainwindow veltrana_panels veltrana_welcome veltrana_page_option
       veltrana_apps veltrana_page_about Qt6::OpenGLWidgets)

veltrana_test(browser_tests GUI
  SOURCES browser/tests/BrowserTest.cpp browser/tests/PageContainerAdapterTest.cpp
  LIBS veltrana_browser veltrana_page_server Qt6::Network)

# The running browser with its page form, in the test process (pages from 127.0.0.1).
veltrana_test(browser_pageform_tests GUI GROUP_SIZE 2
  SOURCES browser/tests/BrowserPageFormTest.cpp browser/tests/BrowserStartPagesTest.cpp
  LIBS veltrana_browser veltrana_page_server Qt6::Network Qt6::Test Qt6::WebEngineWidgets)
# The test that runs this program once more for one of its tests has a process of its own.
veltrana_tests_alone(browser_pageform_tests BrowserPageFormTest.TheProgramEndsWithTheFormsLivePagesAndTheEngine)
if(TARGET browser_pageform_tests)
  add_dependencies(browser_pageform_tests veltrana-send)
  target_compile_definitions(browser_pageform_tests PRIVATE SEND_BINARY="$<TARGET_FILE:veltrana-send>")
endif()

veltrana_program(Veltrana4
  SOURCES browser/main.cpp
  LIBS veltrana_browser veltrana_imaging veltrana_resources Qt6::Widgets)

# Sends one message to an endpoint: black-box tests and people drive the browser with it.
veltrana_program(veltrana-send
  SOURCES ../tests/tools/veltrana-send/main.cpp
  LIBS veltrana_platform)

veltrana_test(browser_process_tests GROUP_SIZE 1
  SOURCES browser/tests/BrowserProcessTest.cpp
  LIBS veltrana_platform Qt6::Gui)
if(TARGET browser_process_tests)
  add_dependencies(browser_process_tests Veltrana4 veltrana-send)
  target_compile_definitions(browser_process_tests PRIVATE
    BROWSER_BINARY="$<TARGET_FILE:Veltrana4>" SEND_BINARY="$<TARGET_FILE:veltrana-send>")
endif()

# What the tests of the running browser share, compiled once: the pictures of a process's windows
# (also for the benchmarks and the installer's tests), and the running browser itself with its
# program folder, keys, clicks and messages. They are built only for the programs that link them.
pkg_check_modules(XCOMPOSITE IMPORTED_TARGET GLOBAL xcomposite xtst x11 xfixes)
add_library(veltrana_window_pixels STATIC EXCLUDE_FROM_ALL browser/tests/WindowPixels.cpp browser/tests/WindowPixels.h)
target_include_directories(veltrana_window_pixels PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(veltrana_window_pixels PUBLIC Qt6::Gui PkgConfig::XCOMPOSITE PRIVATE veltrana_warnings)
if(VELTRANA_BUILD_TESTS)
  add_library(veltrana_process_testkit STATIC EXCLUDE_FROM_ALL browser/tests/RunningBrowser.cpp browser/tests/RunningBrowser.h)
  target_include_directories(veltrana_process_testkit PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(veltrana_process_testkit
    PUBLIC veltrana_window_pixels veltrana_page_server veltrana_platform Qt6::Gui Qt6::Widgets Qt6::Network
           PkgConfig::XCOMPOSITE GTest::gtest
    PRIVATE veltrana_warnings)
  target_compile_definitions(veltrana_process_testkit PRIVATE
    BROWSER_BINARY="$<TARGET_FILE:Veltrana4>" MANAGER_BINARY="$<TARGET_FILE:VeltranaManager>"
    SEND_BINARY="$<TARGET_FILE:veltrana-send>" VELTRANA_PROGRAM_DIR="${VELTRANA_PROGRAM_DIR}")
endif()

# Fifty tabs, the real Veltrana4 and Falkon driven alike from outside: open (a second launch with
# the address), switch and close times and the memory of each process tree; needs the GUI display
# (and dbus-run-session).
veltrana_benchmark(tabs_bench
  SOURCES browser/bench/TabsBench.cpp
  LIBS veltrana_mainwindow_rules veltrana_platform veltrana_window_pixels veltrana_page_server Qt6::Gui Qt6::Network
       PkgConfig::XCOMPOSITE)
if(TARGET tabs_bench)
  add_dependencies(tabs_bench Veltrana4 VeltranaManager)
  target_compile_definitions(tabs_bench PRIVATE
    BROWSER_BINARY="$<TARGET_FILE:Veltrana4>" MANAGER_BINARY="$<TARGET_FILE:VeltranaManager>")
endif()

veltrana_benchmark(dde_round_trip_bench
  SOURCES browser/bench/DdeRoundTripBench.cpp
  LIBS veltrana_platform)

# The browser as a process, driven from outside: a real Veltrana4 and its manager in a temporary
# program folder, pages from 127.0.0.1, keys and clicks on the test display, the documented
# messages. Each such test executable is made by this function. Every test runs on an X display
# of its own (the test program starts it), so keys, clicks and focus of one never reach another's
# windows and they run side by side; tests named in OWN_CORE type, click and wait on animations
# and window pictures: no more of them run at once than there are processors (the "desktop"
# resource of the test command's resource file), so that a crowded machine does not starve them.
function(veltrana_browser_process_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;OWN_CORE;DEPENDS" ${ARGN})
  veltrana_test(${name} OWN_DISPLAY
    SOURCES ${ARG_SOURCES}
    LIBS veltrana_process_testkit ${ARG_LIBS})
  if(NOT TARGET ${name})
    return()
  endif()
  add_dependencies(${name} Veltrana4 VeltranaManager veltrana-send ${ARG_DEPENDS})
  target_compile_definitions(${name} PRIVATE
    BROWSER_BINARY="$<TARGET_FILE:Veltrana4>" MANAGER_BINARY="$<TARGET_FILE:VeltranaManager>"
    SEND_BINARY="$<TARGET_FILE:veltrana-send>")
  veltrana_tests_named(${name} desktop ${ARG_OWN_CORE})
endfunction()

# Tests of the running browser that run once more as an ordinary account with the web engine's
# sandbox on, when the suite runs as root (which must turn the sandbox off): its processes then
# form other trees, in namespaces of their own. scripts/sandboxed-test.sh makes the account and
# copies the programs for it once (Sandboxed.Prepare), runs each test as "Sandboxed.<test>", and
# reports a machine without the sandbox as skipped, never as passed.
function(veltrana_sandboxed_tests target)
  if(NOT TARGET ${target})
    return()
  endif()
  veltrana_tests_named(${target} checked ${ARGN})
  foreach(test ${ARGN})
    add_test(NAME Sandboxed.${test}
      COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/sandboxed-test.sh run ${CMAKE_BINARY_DIR}
              $<TARGET_FILE_NAME:${target}> ${test})
    set_tests_properties(Sandboxed.${test} PROPERTIES
      FIXTURES_REQUIRED veltrana_sandboxed SKIP_RETURN_CODE 77 RESOURCE_GROUPS desktop:1)
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VELTRANA_SANDBOXED_PROGRAMS $<TARGET_FILE:${target}>)
endfunction()

veltrana_browser_process_test(browser_page_process_tests
  SOURCES browser/tests/BrowserPageProcessTest.cpp
  OWN_CORE BrowserPageProcessTest.AddressTypedOnTheWelcomePageOpensInATab)

# The start from exec to the welcome page's first complete picture, and the memory of the process
# tree at that moment, beside Falkon's start; needs the GUI display (and dbus-run-session).
veltrana_benchmark(welcome_start_bench
  SOURCES browser/bench/WelcomeStartBench.cpp
  LIBS veltrana_platform Qt6::Gui PkgConfig::XCOMPOSITE)
if(TARGET welcome_start_bench)
  add_dependencies(welcome_start_bench Veltrana4 VeltranaManager)
  target_compile_definitions(welcome_start_bench PRIVATE
    BROWSER_BINARY="$<TARGET_FILE:Veltrana4>" MANAGER_BINARY="$<TARGET_FILE:VeltranaManager>")
endif()

# Start-up with an address on the command line: exec to the page on the screen and to its load
# event, beside Falkon and the smallest Qt 6 web view (built here for it); needs the GUI display (and dbus-run-session).
veltrana_benchmark(minimal_web_view
  SOURCES browser/bench/MinimalWebView.cpp
  LIBS veltrana_platform Qt6::Widgets Qt6::WebEngineWidgets)
veltrana_benchmark(address_start_bench
  SOURCES browser/bench/AddressStartBench.cpp
  LIBS veltrana_platform veltrana_window_pixels Qt6::Gui Qt6::Network PkgConfig::XCOMPOSITE)
if(TARGET address_start_bench)
  add_dependencies(address_start_bench Veltrana4 VeltranaManager minimal_web_view)
  target_compile_definitions(address_start_bench PRIVATE
    BROWSER_BINARY="$<TARGET_FILE:Veltrana4>" MANAGER_BINARY="$<TARGET_FILE:VeltranaManager>"
    MINIMAL_BINARY="$<TARGET_FILE:minimal_web_view>")
endif()

# App extensions in the running browser: the sample program app installed, started from its tile,
# its badge, ended and uninstalled in the app manager; an app installed from the store.
veltrana_browser_process_test(browser_apps_process_tests
  SOURCES browser/tests/AppsProcessTest.cpp
  DEPENDS veltrana_sample_app
  OWN_CORE AppsProcessTest.ProgramAppStartedFromItsTileIsEndedAndUninstalledInTheManager
            AppsProcessTest.WebAppAndAddTileOpenTheirPages)
if(TARGET browser_apps_process_tests)
  target_compile_definitions(browser_apps_process_tests PRIVATE SAMPLE_APP_BINARY="$<TARGET_FILE:veltrana_sample_app>")
endif()

# The app and theme stores in the running browser with its manager and download worker: links
# followed only by a person on the maker's site, installers only over its https; a theme from the
# store in a folder the setup's own archive installed, and its uninstallation.
# No page traps the person and the browser always ends: Ctrl+W over a page's dialogs and boxes,
# the window's close and SIGTERM over the install question, in the running browser.
veltrana_browser_process_test(browser_way_out_process_tests
  SOURCES browser/tests/StoreProcess.h browser/tests/WayOutProcessTest.cpp
  LIBS veltrana_installer
  DEPENDS VeltranaDownloader
  OWN_CORE WayOutProcessTest.CtrlWInAnAlertLoopsDialogClosesItsTab
            WayOutProcessTest.AnAlertLoopStoppedByItsCheckBoxEndsAndItsTabCloses
            WayOutProcessTest.CtrlWClosesATabFloodingDownloadsAndItsBoxes
            WayOutProcessTest.TheTabsCloseActsOverItsPagesInstallCard
            WayOutProcessTest.TheWindowsCloseActsOverTheInstallCard
            WayOutProcessTest.TheWindowsCloseActsOverTheInstallCardWithAnAlertWaiting
            WayOutProcessTest.TheWindowsCloseActsOverAFloodOfDownloadBoxes
            WayOutProcessTest.SigtermEndsTheBrowserWhileTheCardAndAnAlertWait
            WayOutProcessTest.SigtermEndsTheBrowserWhileTheCardStands)
if(TARGET browser_way_out_process_tests)
  target_compile_definitions(browser_way_out_process_tests PRIVATE
    DOWNLOADER_BINARY="$<TARGET_FILE:VeltranaDownloader>")
endif()

veltrana_browser_process_test(browser_store_process_tests
  SOURCES browser/tests/StoreProcess.h browser/tests/StoreLinksProcessTest.cpp
          browser/tests/StoreInstallProcessTest.cpp browser/tests/StoreQuestionProcessTest.cpp
          browser/tests/InstallQuestionProcessTest.cpp browser/tests/StoreUninstallProcessTest.cpp
  LIBS veltrana_installer
  DEPENDS VeltranaDownloader Veltrana4Setup
  OWN_CORE InstallQuestionProcessTest.AGameOfClicksOverInstallAnswersNothing
            InstallQuestionProcessTest.TypingForThePageAnswersNothing
            InstallQuestionProcessTest.AHeldKeyAnswersNothing
            InstallQuestionProcessTest.ThePagesDialogsWaitForTheAnswer
            InstallQuestionProcessTest.AStoreLinkTheBrowserIsAskedToOpenLeavesTheTabsAsTheyStand
            InstallQuestionProcessTest.ClicksPacedToWhereInstallStoodAnswerNothing
            InstallQuestionProcessTest.APointerRestingOnInstallAnswersNothing
            InstallQuestionProcessTest.KeysPacedToASecondInstallNothingAndEnterAnswersTheFocusedButton
            StoreProcessTest.StoreLinkFollowedOnTheMakersHttpsSiteInstallsOverHttps
            StoreProcessTest.AThemeFromTheStoreGoesWithTheUsersDataAtUninstall
            StoreProcessTest.InstallerFetchedOverPlainHttpIsRemovedUnrun
            StoreProcessTest.StoreLinksOutOfSightAskAndInstallNothingWithoutInstall
            StoreProcessTest.QuestionTakesNoAnswerFromInputAlreadyOnItsWay
            StoreProcessTest.QuestionGoesWithItsPage)
if(TARGET browser_store_process_tests)
  target_compile_definitions(browser_store_process_tests PRIVATE
    DOWNLOADER_BINARY="$<TARGET_FILE:VeltranaDownloader>" SETUP_BINARY="${VELTRANA_PROGRAM_DIR}/Veltrana4Setup")
endif()

# Only a person's 安装 installs, with the real manager and download worker: install requests and
# reports of other programs run nothing; names that are no install names; nothing written into
# the program folder by save page or print; the browser's program file replaced while it runs;
# an install the manager refuses; look-alike spellings of one name.
veltrana_browser_process_test(browser_install_ticket_process_tests
  SOURCES browser/tests/StoreProcess.h browser/tests/InstallTicketProcessTest.cpp
  DEPENDS VeltranaDownloader
  OWN_CORE InstallTicketProcessTest.APersonsInstallRunsItsInstallerOnce
            InstallTicketProcessTest.NamesThatAreNoInstallNamesAreNoValidInstallLinks
            InstallTicketProcessTest.PageAndItsPrintAreNeverWrittenIntoTheProgramFolder
            InstallTicketProcessTest.AReplacedProgramFileStillInstalls
            InstallTicketProcessTest.AnInstallTheManagerRefusesIsToldAndLeavesNothing
            InstallTicketProcessTest.LookAlikeSpellingsOfANameAreOneApp)
if(TARGET browser_install_ticket_process_tests)
  target_compile_definitions(browser_install_ticket_process_tests PRIVATE
    DOWNLOADER_BINARY="$<TARGET_FILE:VeltranaDownloader>")
endif()

# The panel layer's cards in the running browser: bookmark card, address box, history drop-down,
# quick-link editor with the real screenshot worker, tile menu, four-way menu and the exit box.
veltrana_browser_process_test(browser_cards_process_tests
  SOURCES browser/tests/CardsProcessTest.cpp
  DEPENDS VeltranaScreenshot
  OWN_CORE CardsProcessTest.AddFavouriteCommandOpensTheBookmarkCardWhoseOkSavesTheFavourite
            CardsProcessTest.LettersTypedInTheAddressBoxSuggestHistoryAndDownEnterOpensTheChosenRow
            CardsProcessTest.HistoryDropDownOfTheBackButtonOpensTheClickedPage
            CardsProcessTest.QuickLinkSetInTheEditorShowsTheScreenshotWorkersPicture
            CardsProcessTest.TileMenuEditRowChangesTheLinkWhichGetsANewPicture
            CardsProcessTest.FourWayMenuFollowsTheRightButtonGestureOverAPage
            CardsProcessTest.CancelOfTheExitBoxStandsAgainstAnEnterDuringItsFadeOut
            CardsProcessTest.TileMenuRowClickedStandsWhenThePointerLeavesDuringTheFadeOut)
if(TARGET browser_cards_process_tests)
  target_compile_definitions(browser_cards_process_tests PRIVATE
    SCREENSHOT_BINARY="$<TARGET_FILE:VeltranaScreenshot>")
endif()

# Downloads through the real browser, manager and download workers: links clicked on a served
# page, the dialog and the panel driven by clicks, files from a server of the test.
veltrana_browser_process_test(browser_downloads_process_tests
  SOURCES browser/tests/DownloadsProcess.h browser/tests/DownloadBoxProcessTest.cpp
          browser/tests/DownloadFolderRulesProcessTest.cpp browser/tests/DownloadRoadsProcessTest.cpp
          browser/tests/DownloadNamesSessionsProcessTest.cpp browser/tests/DownloadFloodProcessTest.cpp
  LIBS veltrana_companions_testkit
  DEPENDS VeltranaDownloader companions_stub
  OWN_CORE DownloadsProcessTest.LinkIsConfirmedArrivesWholeAndCannotBeAddedTwice
            DownloadsProcessTest.ItemsPauseContinueCancelAndDeleteWhileOthersRun
            DownloadsProcessTest.ABoxStandingWhileAnotherDownloadFinishesStaysForItsAnswer)
if(TARGET browser_downloads_process_tests)
  target_compile_definitions(browser_downloads_process_tests PRIVATE
    DOWNLOADER_BINARY="$<TARGET_FILE:VeltranaDownloader>"
    COMPANION_STUB="$<TARGET_FILE:companions_stub>")
endif()

# The page view's features in the running browser: tints, the error panel with the network repair
# (the real repair worker copied into the program folder), and the page commands.
veltrana_browser_process_test(browser_page_features_process_tests
  SOURCES browser/tests/PageFeaturesProcessTest.cpp
  DEPENDS VeltranaRepairNet
  OWN_CORE PageFeaturesProcessTest.TintAppCommandsTintTheWindowOverAPage
            PageFeaturesProcessTest.ErrorPanelReloadsAndRepairsTheNetworkTwice
            PageFeaturesProcessTest.PageCommandsOfAnExtensionViewSaveAndPrint
            PageFeaturesProcessTest.LinkMenuAndStartPanelInTheRunningBrowser
            PageFeaturesProcessTest.WheelMessagesGlideThePageOnView
            PageFeaturesProcessTest.WheelNotchesOverThePageScrollItOnlyThroughTheManagersRelay
            PageFeaturesProcessTest.EveryTabOfACrashedRendererShowsThePanelWithItsReload)
if(TARGET browser_page_features_process_tests)
  target_compile_definitions(browser_page_features_process_tests PRIVATE
    REPAIR_BINARY="$<TARGET_FILE:VeltranaRepairNet>")
endif()

# The tool box, search chooser, settings page, about box and History sub-page in the running
# browser, by clicks and keys; the about box checks a version page served on 127.0.0.1. The first
# click after each of them goes, also under openbox with xcompmgr.
veltrana_browser_process_test(browser_toolset_process_tests
  SOURCES browser/tests/ToolsetProcessTest.cpp
  DEPENDS VeltranaScreenshot
  OWN_CORE ToolsetProcessTest.ToolBoxFindsClearsAndZoomsThePage
            ToolsetProcessTest.WordsPastedIntoTheFindBarAreWhatItFinds
            ToolsetProcessTest.BrowseModeChoiceAndCloseWithNothingChosenCloseTheToolBox
            ToolsetProcessTest.SearchChooserChangesTheEngineOfSearchesTypedInTheAddressBar
            ToolsetProcessTest.SettingsPageSavesTheChosenEngineWhichSearchesUseAfterARestart
            ToolsetProcessTest.AboutBoxOpensFromTheMenuAndTheAddressAndOffersTheNewerVersion
            ToolsetProcessTest.HistoryTilesGetPicturesOfTheVisitedPages
            "Leavings/FirstClickProcessTest.OnTheAddressBarOpensItsBoxWhichTakesTheKeys/SettingsPage_NoWindowManager  # GetParam() = SettingsPage_NoWindowManager"
            "Leavings/FirstClickProcessTest.OnTheAddressBarOpensItsBoxWhichTakesTheKeys/SettingsTip_NoWindowManager  # GetParam() = SettingsTip_NoWindowManager"
            "Leavings/FirstClickProcessTest.OnTheAddressBarOpensItsBoxWhichTakesTheKeys/AboutBox_NoWindowManager  # GetParam() = AboutBox_NoWindowManager"
            "Leavings/FirstClickProcessTest.OnTheAddressBarOpensItsBoxWhichTakesTheKeys/HistoryCard_NoWindowManager  # GetParam() = HistoryCard_NoWindowManager"
            "Leavings/FirstClickProcessTest.OnTheAddressBarOpensItsBoxWhichTakesTheKeys/WelcomePage_NoWindowManager  # GetParam() = WelcomePage_NoWindowManager"
            "Leavings/FirstClickProcessTest.OnTheAddressBarOpensItsBoxWhichTakesTheKeys/SettingsPage_OpenboxAndXcompmgr  # GetParam() = SettingsPage_OpenboxAndXcompmgr"
            "Leavings/FirstClickProcessTest.OnTheAddressBarOpensItsBoxWhichTakesTheKeys/SettingsTip_OpenboxAndXcompmgr  # GetParam() = SettingsTip_OpenboxAndXcompmgr"
            "Leavings/FirstClickProcessTest.OnTheAddressBarOpensItsBoxWhichTakesTheKeys/AboutBox_OpenboxAndXcompmgr  # GetParam() = AboutBox_OpenboxAndXcompmgr")
if(TARGET browser_toolset_process_tests)
  target_compile_definitions(browser_toolset_process_tests PRIVATE
    SCREENSHOT_BINARY="$<TARGET_FILE:VeltranaScreenshot>")
endif()

# Surfaces proven through the running browser by clicks and keys: the favourites bar, the
# quick-link editor's pick list, error and cancel, the page-properties card, the settings tip and
# the theme links.
veltrana_browser_process_test(browser_proven_surfaces_process_tests
  SOURCES browser/tests/ProvenSurfacesProcessTest.cpp
  OWN_CORE ProvenSurfacesProcessTest.FavouritesBarShowsTitlesOpensFavouritesAndFoldersAndDeletes
            ProvenSurfacesProcessTest.FavouritesBarStandsWhileTheHistoryBoxAndTheFindBoxAreOpen
            ProvenSurfacesProcessTest.QuickLinkEditorCancelsRejectsABadAddressAndTakesAPickedBookmark
            ProvenSurfacesProcessTest.PagePropertiesCardAndSettingsTipShowAndThemeLinksBringNoHint)

# Focus and hover through the running browser: no focus ring on the page's links after a card
# closes or a favourite opens, the back button's hover face leaving with the pointer, and the
# cards over the page form's own picture.
veltrana_browser_process_test(browser_focus_process_tests
  SOURCES browser/tests/FocusProcessTest.cpp
  OWN_CORE FocusProcessTest.NoFocusRingAfterAFavouriteOpensOrACardClosesButAfterTheUsersTab
            FocusProcessTest.CardsLieOverThePictureOfThePageFormTakenAsTheyOpen
            FocusProcessTest.BackButtonLosesItsHoverFaceWhenTheWindowSnapsAwayFromThePointer)

# Commands and boxes of the page form in the running browser: the tool box's page commands, privacy
# mode left through its banner, the search-engine chooser's rows, the boxes of a real close, the
# weather line and the default-browser row, against servers of the test on 127.0.0.1.
veltrana_browser_process_test(browser_proven_commands_process_tests
  SOURCES browser/tests/ProvenCommandsProcessTest.cpp
  LIBS veltrana_companions_testkit
  DEPENDS VeltranaDownloader
  OWN_CORE ProvenCommandsProcessTest.ToolBoxTogglesTheFavouritesBarOpensTheDownloadPanelSavesAndPrints
            ProvenCommandsProcessTest.ZoomDraggedOnTheToolBoxLeavesThePageInPlaceFromTheRelease
            ProvenCommandsProcessTest.PrivacyModeFromTheToolBoxEndsWithTheBannersButton
            ProvenCommandsProcessTest.EachRowOfTheSearchChooserSearchesAgainWithItsEngine
            ProvenCommandsProcessTest.CloseAsksWithTheDownloadBoxAndThenTheExitBoxAndOkEnds
            ProvenCommandsProcessTest.WelcomeShowsTheWeatherAndTheSettingsRowMakesTheBrowserTheDefault)
if(TARGET browser_proven_commands_process_tests)
  target_compile_definitions(browser_proven_commands_process_tests PRIVATE
    DOWNLOADER_BINARY="$<TARGET_FILE:VeltranaDownloader>")
endif()

# Commands and windows reached only through the running browser and its manager: the data
# window's update button, the home, title and zoom commands of an extension, the finished update's
# notice, and a "noload" start watched with inotify.
veltrana_browser_process_test(browser_running_commands_process_tests
  SOURCES browser/tests/RunningCommandsProcessTest.cpp
  DEPENDS VeltranaDownloader
  OWN_CORE RunningCommandsProcessTest.DataWindowsCheckForUpdatesHasTheManagerFetchTheNewerVersion
            RunningCommandsProcessTest.HomeTitleAndZoomCommandsAndTheUpdateNoticeReachTheRunningBrowser)
if(TARGET browser_running_commands_process_tests)
  target_compile_definitions(browser_running_commands_process_tests PRIVATE
    DOWNLOADER_BINARY="$<TARGET_FILE:VeltranaDownloader>")
endif()

# The page view's menu commands (translate, view source, picture save), the start panel's buttons,
# the address of a GB2312 search and the download-finished notice's "打开" in the running browser.
veltrana_browser_process_test(browser_menu_commands_process_tests
  SOURCES browser/tests/MenuCommandsProcessTest.cpp
  LIBS veltrana_companions_testkit
  DEPENDS VeltranaDownloader
  OWN_CORE MenuCommandsProcessTest.OpenOnTheFinishedDownloadNoticeOpensTheFile)
if(TARGET browser_menu_commands_process_tests)
  target_compile_definitions(browser_menu_commands_process_tests PRIVATE
    DOWNLOADER_BINARY="$<TARGET_FILE:VeltranaDownloader>")
endif()

# The welcome page of the running browser: search, close with and without quick return, and
# launches that bring the window back.
veltrana_browser_process_test(browser_welcome_process_tests
  SOURCES browser/tests/WelcomeProcessTest.cpp
  DEPENDS VeltranaDownloader
  OWN_CORE WelcomeProcessTest.SearchTypedOnTheWelcomePageOpensTheEnginesAddress
            WelcomeProcessTest.QuickReturnCloseStaysResidentAndTheNextLaunchBringsTheWindowBack
            WelcomeProcessTest.CloseWithoutQuickReturnEndsTheProgram
            WelcomeProcessTest.AddressHandedOverWhileTheSettingsPageIsOnViewIsShown
            WelcomeProcessTest.TerminationSignalEndsTheBrowserWhateverQuickReturnSays
            WelcomeProcessTest.QuickReturnBringsTheWindowBackMaximisedOrAtItsPlace)
if(TARGET browser_welcome_process_tests)
  target_compile_definitions(browser_welcome_process_tests PRIVATE
    DOWNLOADER_BINARY="$<TARGET_FILE:VeltranaDownloader>")
endif()

# Start-up with 0 to 50,000 favourites: exec to the first steady picture of the window; needs the
# GUI display (and dbus-run-session).
veltrana_benchmark(favourites_start_bench
  SOURCES browser/bench/FavouritesStartBench.cpp
  LIBS veltrana_platform veltrana_window_pixels Qt6::Gui PkgConfig::XCOMPOSITE)
if(TARGET favourites_start_bench)
  add_dependencies(favourites_start_bench Veltrana4 VeltranaManager)
  target_compile_definitions(favourites_start_bench PRIVATE
    BROWSER_BINARY="$<TARGET_FILE:Veltrana4>" MANAGER_BINARY="$<TARGET_FILE:VeltranaManager>")
endif()

# Browsing through the address bar and the toolbar of the real browser, and what extensions ask
# of the page form.
veltrana_browser_process_test(browsing_process_tests
  SOURCES browser/tests/BrowsingProcessTest.cpp
  OWN_CORE BrowsingProcessTest.AddressesAndWordsTypedInTheBarAndTheToolbarsBackAndForward
            BrowsingProcessTest.AppCommandsShowPrivacyModeAndTheCards
            BrowsingProcessTest.PageEventsReachTheirReactions
            BrowsingProcessTest.BackButtonLightsUnderThePointerAndItsRightButtonOpensTheHistoryBox)

# The page form wired to the running browser: the start panel's navigation button and the
# Navigation sub-page, the cleared address bar, the back button's window drag, the toolbar's
# right button and the closed pages in the data window.
veltrana_browser_process_test(page_form_wiring_process_tests
  SOURCES browser/tests/PageFormWiringProcessTest.cpp
  OWN_CORE PageFormWiringProcessTest.StartPanelNavigationButtonShowsTheNavigationSubPageWhoseLinksOpen
            PageFormWiringProcessTest.AddressClearedInTheBarTakesTheNextAddressInTheSameTab
            PageFormWiringProcessTest.BackButtonDragsTheWindowAndToolbarButtonsTakeTheRightButton
            PageFormWiringProcessTest.MovedTabsKeepTheirPagesIconAndTheTabOnViewRestsAfterItsSlide
            PageFormWiringProcessTest.AppMessageBadgeOpensItsPanelsOnReleaseAndByADragToTheLeft
            PageFormWiringProcessTest.ClosedTabIsListedInTheDataWindow)

# From Enter in the address bar to the first byte asked for and to the load event, beside Falkon
# driven by the same keys; needs the GUI display (and dbus-run-session).
veltrana_benchmark(enter_to_load_bench
  SOURCES browser/bench/EnterToLoadBench.cpp
  LIBS veltrana_platform veltrana_window_pixels Qt6::Gui Qt6::Network PkgConfig::XCOMPOSITE)
if(TARGET enter_to_load_bench)
  add_dependencies(enter_to_load_bench Veltrana4 VeltranaManager)
  target_compile_definitions(enter_to_load_bench PRIVATE
    BROWSER_BINARY="$<TARGET_FILE:Veltrana4>" MANAGER_BINARY="$<TARGET_FILE:VeltranaManager>")
endif()

# The skinned controls where the running browser hosts them: default buttons under Enter and Space,
# the touch setting of the address box set by the settings page's switch, the bookmark card's
# folder chooser.
veltrana_browser_process_test(controls_wiring_process_tests
  SOURCES browser/tests/ControlsWiringProcessTest.cpp
  OWN_CORE ControlsWiringProcessTest.EnterAndSpacePressTheDefaultButtonOfTheNoticeAndTheMessageBox
            ControlsWiringProcessTest.TouchSettingFromTheSlideSwitchDecidesTheAddressBoxLongPress
            ControlsWiringProcessTest.FolderChosenInTheBookmarkCardsListIsWhereTheBookmarkIsStored)

# One page open and nothing changing: the processor time and the memory of the whole process tree,
# beside Falkon in the same run; needs the GUI display (and dbus-run-session), root for the
# distinct resident pages.
veltrana_benchmark(idle_bench
  SOURCES browser/bench/IdleBench.cpp browser/bench/BenchSupport.h browser/bench/DistinctPages.h browser/bench/TreeMemory.h
  LIBS veltrana_platform veltrana_page_server Qt6::Network)
if(TARGET idle_bench)
  add_dependencies(idle_bench Veltrana4 VeltranaManager)
  target_compile_definitions(idle_bench PRIVATE
    BROWSER_BINARY="$<TARGET_FILE:Veltrana4>" MANAGER_BINARY="$<TARGET_FILE:VeltranaManager>")
endif()

# The page form's tabs in the running browser: keys typed into the page, tabs opened by messages.
veltrana_browser_process_test(tabs_process_tests
  SOURCES browser/tests/TabsProcessTest.cpp
  OWN_CORE TabsProcessTest.ShortcutsTypedWhileThePageHasFocusOpenAndCloseTabs
            TabsProcessTest.ATabClickedInTheStripSlidesItsOwnPageBackIntoView)

# Sites and their engine processes in the running browser: a hung page, closed tabs, Ctrl+W.
veltrana_browser_process_test(site_processes_process_tests
  SOURCES browser/tests/SiteProcessesProcessTest.cpp
  OWN_CORE SiteProcessesProcessTest.AHungPageHoldsUpOnlyItsOwnSiteAndEndsWithItsTab
            SiteProcessesProcessTest.ClosedTabsLetTheirEngineProcessesGo)

# The start of the running browser with an address on its command line.
veltrana_browser_process_test(startup_process_tests
  SOURCES browser/tests/StartupProcessTest.cpp
  OWN_CORE StartupProcessTest.AddressIsAskedForBeforeTheWindowsAreBuiltAndShownInTheFirstTab
            StartupProcessTest.AddressPageLoadsInAPageViewAlreadyOnTheScreen
            StartupProcessTest.PageReachesTheScreenWithNoGraphicsDriverLoaded
            StartupProcessTest.StartsAfterACrashedBrowserThatHadTheSameProcessNumber
            StartupProcessTest.SecondStartsUnderAnotherRuntimeFolderHandTheirAddressesOver
            StartupProcessTest.SecondStartsUnderAReadOnlyRuntimeFolderHandTheirAddressesOver
            StartupProcessTest.SecondStartThatCannotReachTheRunningBrowserSaysSo)

# A start made while the running browser ends (a termination signal, the exit question's 确认).
veltrana_browser_process_test(ending_handover_process_tests
  SOURCES browser/tests/EndingHandOverProcessTest.cpp
  OWN_CORE EndingHandOverProcessTest.AStartAfterSigtermOpensItsAddressInTheOneBrowserLeft
            EndingHandOverProcessTest.AStartRightAfterConfirmingTheExitOpensItsAddress)

# What the start-up with an address waits for, and what it does not.
veltrana_browser_process_test(address_start_order_process_tests
  SOURCES browser/tests/AddressStartOrderProcessTest.cpp
  OWN_CORE AddressStartOrderProcessTest.SlowPageDoesNotHoldTheWindowsBackAndStillFillsTheFirstTab)

# Enter in the address box of the running browser: the page opens and takes the keys that follow.
veltrana_browser_process_test(enter_process_tests
  SOURCES browser/tests/EnterProcessTest.cpp
  OWN_CORE EnterProcessTest.AddressOpenedByEnterTakesTheKeysThatFollow)

# What the running browser stores of a page (favourite, history, tab titles), read back after a
# restart.
veltrana_browser_process_test(stored_records_process_tests
  SOURCES browser/tests/StoredRecordsProcessTest.cpp
  OWN_CORE StoredRecordsProcessTest.PageTitleWithRecordTagsStaysATitleAcrossARestart)

# The running browser on the desktop: its language to pages and in dialogs, a start that cannot
# work, the frame under a window manager, its resize handles with and without one, the window's
# place after a crash, nothing left outside the program folder.
veltrana_browser_process_test(desktop_process_tests
  SOURCES browser/tests/DesktopProcessTest.cpp
  OWN_CORE DesktopProcessTest.PagesAreAskedForInChineseAndTheirAlertIsChinese
            DesktopProcessTest.EmptyTabStripDragsTheWindowUnderAWindowManager
            DesktopProcessTest.ShadowStaysBelowTheWindowUnderACompositorAtStartDragAndPress
            DesktopProcessTest.ShadowFrameLeavesWithTheWindowWhenItClosesAtRest
            DesktopProcessTest.FilePickerListsSizesAndTimesInChineseWhateverTheLocale
            DesktopProcessTest.WindowComesBackAsItLastStoodAfterACrash
            DesktopProcessTest.ANormalEndLeavesNothingOutsideTheProgramFolder
            "Desktops/FrameHandlesTest.EachHandleResizesTheWindowFromAnywhereInItsBand/NoWindowManager  # GetParam() = NoWindowManager"
            "Desktops/FrameHandlesTest.EachHandleResizesTheWindowFromAnywhereInItsBand/Openbox  # GetParam() = Openbox"
            "Desktops/FrameHandlesTest.EachHandleResizesTheWindowFromAnywhereInItsBand/OpenboxAndXcompmgr  # GetParam() = OpenboxAndXcompmgr")

# Pictures of the running browser that must hold still or show no block of another colour: an
# address handed to the window on view, the error panel under a chosen theme.
veltrana_browser_process_test(steady_pictures_process_tests
  SOURCES browser/tests/SteadyPicturesProcessTest.cpp
  OWN_CORE SteadyPicturesProcessTest.AnAddressHandedToTheWindowOnViewOpensWithoutAFade
            SteadyPicturesProcessTest.TabsAfterAnAllowedPopupAreOnView
            SteadyPicturesProcessTest.AnAddressHandedOverSlidesInAsAnEmptyPageNotTheThemesColour
            "Themes/ThemedPicturesTest.ErrorPanelAndFrameShowTheThemesPictureWithoutAnEdge/Default  # GetParam() = Default"
            "Themes/ThemedPicturesTest.ErrorPanelAndFrameShowTheThemesPictureWithoutAnEdge/DefaultByItsFolder  # GetParam() = DefaultByItsFolder"
            "Themes/ThemedPicturesTest.ErrorPanelAndFrameShowTheThemesPictureWithoutAnEdge/Store  # GetParam() = Store"
            "Themes/ThemedPicturesTest.ErrorPanelAndFrameShowTheThemesPictureWithoutAnEdge/StoreWithAPictureOnAGroundOfItsOwn  # GetParam() = StoreWithAPictureOnAGroundOfItsOwn")

# Privacy mode in the running browser: what private pages set stays off the disk and away from
# later pages, through leaving the mode, SIGTERM and SIGKILL; view source takes only its own fetch.
veltrana_browser_process_test(browser_privacy_process_tests
  SOURCES browser/tests/PrivacyProcessTest.cpp)

# A site behind a login: the login box typed into, no answer, a password typed into the address,
# privacy mode, and the box's tab closed under it.
veltrana_browser_process_test(browser_login_process_tests
  SOURCES browser/tests/LoginProcessTest.cpp)

# Back from an error page, and the tabs left open at the end of a session opened again at the
# next start (after a normal end and after a crash).
veltrana_browser_process_test(last_pages_process_tests
  SOURCES browser/tests/LastPagesProcessTest.cpp
  LIBS veltrana_mainwindow_rules
  OWN_CORE LastPagesProcessTest.BackLeavesTheErrorPanelForThePageBefore
            LastPagesProcessTest.TabsLeftOpenComeBackInOrderAfterAnEndAndACrash)

# Hung and crashed renderers, closed tabs, privacy mode, a plain start and what a normal end leaves
# behind, as an ordinary account.
veltrana_sandboxed_tests(site_processes_process_tests
  SiteProcessesProcessTest.AHungPageHoldsUpOnlyItsOwnSiteAndEndsWithItsTab
  SiteProcessesProcessTest.AHungPageInTheOnlyTabEndsWithItsPage
  SiteProcessesProcessTest.ClosedTabsLetTheirEngineProcessesGo)
veltrana_sandboxed_tests(browser_page_features_process_tests
  PageFeaturesProcessTest.EveryTabOfACrashedRendererShowsThePanelWithItsReload)
veltrana_sandboxed_tests(browser_login_process_tests
  LoginProcessTest.APageBehindALoginOpensThroughTheLoginBox
  LoginProcessTest.NoLoginShowsTheSitesOwnPage
  LoginProcessTest.InPrivacyModeNothingOfALoginIsWritten)
veltrana_sandboxed_tests(browser_privacy_process_tests
  PrivacyProcessTest.LeavingPrivacyModeAndSigtermKeepNothingOfItsPages
  PrivacyProcessTest.EndedOrKilledInPrivacyModeKeepsNothingOfItsPages)
veltrana_sandboxed_tests(desktop_process_tests
  DesktopProcessTest.OrdinaryUserStartsWithTheEngineSandboxOn
  DesktopProcessTest.StartWindowShowsInItsPlaceAndItsShadowFrameAfterThePage
  DesktopProcessTest.ANormalEndLeavesNothingOutsideTheProgramFolder)
veltrana_sandboxed_tests(browser_store_process_tests
  StoreProcessTest.StoreLinkInANewWindowActsOnlyWhenItsLinkWasClicked
  InstallQuestionProcessTest.AGameOfClicksOverInstallAnswersNothing
  InstallQuestionProcessTest.TypingForThePageAnswersNothing
  InstallQuestionProcessTest.AHeldKeyAnswersNothing
  InstallQuestionProcessTest.ThePagesDialogsWaitForTheAnswer
  InstallQuestionProcessTest.ClicksPacedToWhereInstallStoodAnswerNothing
  InstallQuestionProcessTest.APointerRestingOnInstallAnswersNothing
  InstallQuestionProcessTest.KeysPacedToASecondInstallNothingAndEnterAnswersTheFocusedButton)
veltrana_sandboxed_tests(browser_way_out_process_tests
  WayOutProcessTest.CtrlWInAnAlertLoopsDialogClosesItsTab
  WayOutProcessTest.CtrlWClosesATabFloodingDownloadsAndItsBoxes
  WayOutProcessTest.SigtermEndsTheBrowserWhileTheCardAndAnAlertWait)
veltrana_sandboxed_tests(browser_install_ticket_process_tests
  InstallTicketProcessTest.APersonsInstallRunsItsInstallerOnce
  InstallTicketProcessTest.PageAndItsPrintAreNeverWrittenIntoTheProgramFolder
  InstallTicketProcessTest.AReplacedProgramFileStillInstalls
  InstallTicketProcessTest.LookAlikeSpellingsOfANameAreOneApp)
veltrana_sandboxed_tests(browser_downloads_process_tests
  DownloadFloodProcessTest.OneClickOfAFloodGetsOneBoxThenOneQuestionAndBlockEndsIt)
veltrana_sandboxed_tests(tabs_process_tests
  TabsProcessTest.ATabClickedInTheStripSlidesItsOwnPageBackIntoView)
# Kept tabs first shown in privacy mode move between the engine's profiles; a read-only runtime
# folder is one only for an ordinary account.
veltrana_sandboxed_tests(last_pages_process_tests
  LastPagesProcessTest.KeptTabsFirstShownInPrivacyModeShowTheirPagesAfterIt
  LastPagesProcessTest.ASecondStartNeverRunsBesideTheFirstWithoutTheRuntimeLock
  LastPagesProcessTest.ASecondStartNeverRunsBesideTheFirstInAReadOnlyRuntimeFolder)
veltrana_sandboxed_tests(startup_process_tests
  StartupProcessTest.SecondStartsUnderAnotherRuntimeFolderHandTheirAddressesOver
  StartupProcessTest.SecondStartsUnderAReadOnlyRuntimeFolderHandTheirAddressesOver)
veltrana_sandboxed_tests(ending_handover_process_tests
  EndingHandOverProcessTest.AStartAfterSigtermOpensItsAddressInTheOneBrowserLeft
  EndingHandOverProcessTest.AStartRightAfterConfirmingTheExitOpensItsAddress)
get_property(sandboxed_programs GLOBAL PROPERTY VELTRANA_SANDBOXED_PROGRAMS)
if(sandboxed_programs)
  add_test(NAME Sandboxed.Prepare
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/sandboxed-test.sh prepare ${CMAKE_BINARY_DIR} ${sandboxed_programs})
  set_tests_properties(Sandboxed.Prepare PROPERTIES FIXTURES_SETUP veltrana_sandboxed)
  add_test(NAME Sandboxed.CleanUp
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/sandboxed-test.sh clean ${CMAKE_BINARY_DIR})
  set_tests_properties(Sandboxed.CleanUp PROPERTIES FIXTURES_CLEANUP veltrana_sandboxed)
endif()
