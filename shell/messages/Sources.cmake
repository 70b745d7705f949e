target_sources(veltrana_shell PRIVATE
  messages/AppCommands.cpp messages/AppCommands.h
  messages/BrowserEndpoint.cpp messages/BrowserEndpoint.h
  messages/BrowserServices.h
  messages/ConfigFormServices.h
  messages/Endpoints.h
  messages/EngineDataServices.h
  messages/InstallerRunner.cpp messages/InstallerRunner.h
  messages/MainFrameServices.h
  messages/MessageDispatcher.cpp messages/MessageDispatcher.h
  messages/MessageSender.cpp messages/MessageSender.h
  messages/PageContainerServices.h
  messages/PageFormServices.h
  messages/PageWindowsServices.h
  messages/PanelLayerServices.h)

veltrana_test(shell_messages_tests
  SOURCES messages/tests/RecordingServices.h
          messages/tests/MessageDispatcherTest.cpp
          messages/tests/AppCommandsTest.cpp
          messages/tests/InstallerRunnerTest.cpp
          messages/tests/MessageSenderTest.cpp
  LIBS veltrana_shell)
# Its short names for the runner's kinds and outcomes would meet the dispatcher test's.
set_source_files_properties(messages/tests/InstallerRunnerTest.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
