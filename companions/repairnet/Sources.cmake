# The network-repair worker.
veltrana_library(veltrana_repairnet
  SOURCES
    repairnet/BrowserCheck.cpp repairnet/BrowserCheck.h
    repairnet/DnsRepairScript.cpp repairnet/DnsRepairScript.h
    repairnet/EngineDataCleaner.cpp repairnet/EngineDataCleaner.h
    repairnet/FrmMain.cpp repairnet/FrmMain.h
    repairnet/RepairLog.cpp repairnet/RepairLog.h
  LIBS veltrana_platform Qt6::Core)

veltrana_program(VeltranaRepairNet
  SOURCES repairnet/main.cpp
  LIBS veltrana_repairnet veltrana_companions_common)

veltrana_test(companions_repairnet_tests
  SOURCES repairnet/tests/RepairWorkerTest.cpp
  LIBS veltrana_repairnet)

veltrana_test(companions_repairnet_road_tests
  SOURCES repairnet/tests/RepairRoadTest.cpp
  LIBS veltrana_companions_common veltrana_companions_testkit)
if(TARGET companions_repairnet_road_tests)
  add_dependencies(companions_repairnet_road_tests VeltranaManager VeltranaRepairNet)
endif()

# A test that ends the manager watches the whole machine's process list: it runs alone, so that
# no other test's manager keeps the worker alive.
veltrana_tests_serial(companions_repairnet_road_tests RepairRoad.SingleStepLeavesTheWorkerUntilTheManagerEnds)

# The repair against the real browser, which shows pages on the test display.
veltrana_test(companions_repairnet_browser_tests GUI
  SOURCES repairnet/tests/RepairInBrowserTest.cpp
  LIBS veltrana_companions_common veltrana_companions_testkit veltrana_page_server Qt6::Gui Qt6::Network PkgConfig::XI)
if(TARGET companions_repairnet_browser_tests)
  add_dependencies(companions_repairnet_browser_tests Veltrana4 VeltranaManager VeltranaRepairNet)
endif()
