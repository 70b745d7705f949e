target_sources(veltrana_platform PRIVATE
  dde/DdeEndpoint.cpp dde/DdeEndpoint.h
  dde/EndpointFolder.cpp dde/EndpointFolder.h
  dde/MessageFields.cpp dde/MessageFields.h)
target_link_libraries(veltrana_platform PUBLIC Qt6::Network)

veltrana_test(platform_dde_tests
  SOURCES dde/tests/DdeEndpointTest.cpp dde/tests/EndpointFolderTest.cpp dde/tests/MessageFieldsTest.cpp
          dde/tests/DdeTestSupport.h
  LIBS veltrana_platform)
# A test that only root can run is skipped elsewhere: a ctest test of its own, so that its skip
# shows.
veltrana_tests_alone(platform_dde_tests EndpointFolderTest.RefusesFoldersAndSocketsOfAnotherUser)
