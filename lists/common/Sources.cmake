target_sources(veltrana_lists PRIVATE
  common/ListLook.cpp common/ListLook.h)
