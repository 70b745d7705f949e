# The companion programs: the routines they share, the manager and the download worker.

veltrana_library(veltrana_companions_common
  SOURCES
    common/CompanionNames.h
    common/CompanionProcess.cpp common/CompanionProcess.h
    common/DownloadNames.cpp common/DownloadNames.h
    common/DownloadReports.cpp common/DownloadReports.h
    common/HandOverFile.cpp common/HandOverFile.h
    common/ManagerLink.cpp common/ManagerLink.h
    common/ManagerWatch.cpp common/ManagerWatch.h
    common/WorkerRequest.cpp common/WorkerRequest.h
  LIBS veltrana_platform Qt6::Core Qt6::Network)

veltrana_library(veltrana_manager
  SOURCES
    manager/CMain.cpp manager/CMain.h
    manager/RelayRules.cpp manager/RelayRules.h
  LIBS veltrana_companions_common veltrana_shell)

veltrana_program(VeltranaManager
  SOURCES manager/main.cpp
  LIBS veltrana_manager veltrana_wheel)

veltrana_library(veltrana_downloader
  SOURCES
    downloader/CFileDownload.cpp downloader/CFileDownload.h
    downloader/DownloadFormulas.cpp downloader/DownloadFormulas.h
    downloader/DownloadWorker.cpp downloader/DownloadWorker.h
    downloader/PlainHttpReader.cpp downloader/PlainHttpReader.h
    downloader/ProgressThrottle.cpp downloader/ProgressThrottle.h
  LIBS veltrana_companions_common Qt6::Network)

# The window of manual use is a module beside the program, loaded only when the worker is started
# by hand: a worker started by the manager loads no graphical library at all, which halves the
# cost of starting one per download.
add_library(VeltranaDownloaderWindow MODULE
  downloader/DownloaderWindow.cpp downloader/DownloaderWindow.h downloader/WindowModule.cpp)
set_target_properties(VeltranaDownloaderWindow PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${VELTRANA_PROGRAM_DIR})
target_include_directories(VeltranaDownloaderWindow PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(VeltranaDownloaderWindow PRIVATE veltrana_downloader Qt6::Widgets veltrana_warnings)

veltrana_program(VeltranaDownloader
  SOURCES downloader/main.cpp
  LIBS veltrana_downloader ${CMAKE_DL_LIBS})
add_dependencies(VeltranaDownloader VeltranaDownloaderWindow)

if(NOT VELTRANA_BUILD_TESTS)
  return()
endif()

# Test kit: a stand-in program, a local HTTP server, a temporary program folder.
add_executable(companions_stub common/testkit/StubProgram.cpp)
set_target_properties(companions_stub PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/stubs)

veltrana_library(veltrana_companions_testkit
  SOURCES
    common/testkit/BrowserStandIn.cpp common/testkit/BrowserStandIn.h
    common/testkit/ProgramFolder.cpp common/testkit/ProgramFolder.h
    common/testkit/TestHttpServer.cpp common/testkit/TestHttpServer.h
  LIBS veltrana_platform Qt6::Core Qt6::Network)
target_include_directories(veltrana_companions_testkit PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/common/testkit)
target_compile_definitions(veltrana_companions_testkit PRIVATE
  VELTRANA_PROGRAM_DIR="${VELTRANA_PROGRAM_DIR}"
  VELTRANA_COMPANION_STUB="$<TARGET_FILE:companions_stub>")
add_dependencies(veltrana_companions_testkit companions_stub)

veltrana_test(companions_common_tests
  SOURCES common/tests/CommonTest.cpp
  LIBS veltrana_companions_common veltrana_companions_testkit)

veltrana_test(companions_downloader_tests
  SOURCES downloader/tests/DownloadFormulasTest.cpp downloader/tests/CFileDownloadTest.cpp
          downloader/tests/DownloadWorkerTest.cpp downloader/tests/PlainHttpReaderTest.cpp
  LIBS veltrana_downloader veltrana_companions_testkit)

veltrana_test(companions_manager_tests
  SOURCES manager/tests/RelayRulesTest.cpp manager/tests/ManagerProgramTest.cpp
  LIBS veltrana_manager veltrana_companions_testkit)
add_dependencies(companions_manager_tests VeltranaManager)

veltrana_test(companions_download_road_tests
  SOURCES downloader/tests/DownloadRoadTest.cpp
  LIBS veltrana_companions_common veltrana_companions_testkit)
add_dependencies(companions_download_road_tests VeltranaManager VeltranaDownloader)
# Tests that only root can run (a bind mount, a small tmpfs) are skipped elsewhere: each is a
# ctest test of its own, so that its skip shows.
veltrana_tests_alone(companions_download_road_tests
  "Swaps/FolderSwapTest.ADownloadWhoseFolderLeadsIntoTheProgramFolderAtTheEndFailsAndLeavesNoFile/BindMountInItsPlace  # GetParam() = BindMountInItsPlace"
  DownloadRoad.FullDiskFailsWithNoFile)

# Tests that end the browser or the manager watch the whole machine's process list: they run
# alone, so that no other test's browser or manager keeps the watched program alive. (A test of a
# parameter table is named with its parameter, as the test list gives it.)
veltrana_tests_serial(companions_manager_tests
  "Sources/ManagerUpdateTest.StartsAWaitingUpdateFromTheUpdateHostOnlyAndEndsOnceTheBrowserHasEnded/HttpsFromTheUpdateHost  # GetParam() = HttpsFromTheUpdateHost"
  "Sources/ManagerUpdateTest.StartsAWaitingUpdateFromTheUpdateHostOnlyAndEndsOnceTheBrowserHasEnded/OverHttp  # GetParam() = OverHttp"
  "Sources/ManagerUpdateTest.StartsAWaitingUpdateFromTheUpdateHostOnlyAndEndsOnceTheBrowserHasEnded/RedirectedToAnotherHost  # GetParam() = RedirectedToAnotherHost"
  "Sources/ManagerUpdateTest.StartsAWaitingUpdateFromTheUpdateHostOnlyAndEndsOnceTheBrowserHasEnded/WithoutRecord  # GetParam() = WithoutRecord")
veltrana_tests_serial(companions_download_road_tests
  DownloadRoad.WorkerEndsWithTheManagerAndLeavesNoPartialFile
  DownloadRoad.UpdateFetchedOverHttpIsRemovedUnrunAfterTheBrowser
  "Fetches/SecureUpdateTest.UpdateRunsOnlyAsTheBytesFetchedFromTheUpdateHost/Untouched  # GetParam() = Untouched"
  "Fetches/SecureUpdateTest.UpdateRunsOnlyAsTheBytesFetchedFromTheUpdateHost/InstallerDownloadUnderItsName  # GetParam() = InstallerDownloadUnderItsName"
  "Fetches/SecureUpdateTest.UpdateRunsOnlyAsTheBytesFetchedFromTheUpdateHost/BytesReplaced  # GetParam() = BytesReplaced")

veltrana_benchmark(companions_download_bench
  SOURCES downloader/bench/DownloadBench.cpp
  LIBS veltrana_companions_common veltrana_companions_testkit)
if(TARGET companions_download_bench)
  add_dependencies(companions_download_bench VeltranaManager VeltranaDownloader)
endif()

veltrana_benchmark(companions_transfer_cpu_bench
  SOURCES downloader/bench/TransferCpuBench.cpp
  LIBS veltrana_downloader veltrana_companions_testkit)
# Compiled on its own in the tests' units: its helpers share the relay rules test's names.
set_source_files_properties(manager/tests/ManagerProgramTest.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
