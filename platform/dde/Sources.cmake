target_sources(veltrana_platform PRIVATE
  dde/DdeEndpoint.cpp dde/DdeEndpoint.h
  dde/EndpointFolder.cpp dde/EndpointFolder.h
  dde/MessageFields.cpp dde/MessageFields.h)
target_link_libraries(veltrana_platform PUBLIC Qt6::Network)

veltrana_test(platform_dde_tests
  SOURCES dde/tests/DdeEndpointTest.cpp dde/tests/EndpointFolderTest.cpp dde/tests/MessageFieldsTest.cpp
          dde/tests/DdeTestSupport.h
  LIBS veltrana_platform)
