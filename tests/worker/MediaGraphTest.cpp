#include <windows.h>

#include <objbase.h>

#include <thread>

#include "gtest/gtest.h"
#include "sheet/MediaGraph.h"

namespace {

bool HoldsNothing(const MediaGraph& graph) {
  return !graph.graphBuilder && !graph.mediaControl && !graph.mediaSeeking && !graph.videoWindow &&
         !graph.grabberFilter && !graph.sampleGrabber && !graph.comInitialized;
}

// Runs `body` on a thread of its own, as each worker has one.
template <typename Body>
void OnNewThread(Body body) {
  std::thread thread(body);
  thread.join();
}

TEST(MediaGraph, OpenHoldsAllSixAndCloseLeavesComAsItFoundIt) {
  OnNewThread([] {
    MediaGraph graph;
    ASSERT_EQ(1, OpenMediaGraph(graph));
    EXPECT_TRUE(graph.graphBuilder && graph.mediaControl && graph.mediaSeeking &&
                graph.videoWindow && graph.grabberFilter && graph.sampleGrabber);
    CloseMediaGraph(graph);
    EXPECT_TRUE(HoldsNothing(graph));
    CloseMediaGraph(graph);
    EXPECT_TRUE(HoldsNothing(graph));
    // COM was uninitialised exactly once: the thread starts afresh.
    EXPECT_EQ(S_OK, CoInitialize(nullptr));
    CoUninitialize();
  });
}

TEST(MediaGraph, ThreadWithComAlreadyInitialisedFailsToOpen) {
  OnNewThread([] {
    // The single-threaded apartment answers S_FALSE: a failure, whose CoInitialize must still
    // be balanced by the close.
    ASSERT_EQ(S_OK, CoInitialize(nullptr));
    MediaGraph graph;
    EXPECT_EQ(0, OpenMediaGraph(graph));
    EXPECT_EQ(nullptr, graph.graphBuilder);
    CloseMediaGraph(graph);
    EXPECT_TRUE(HoldsNothing(graph));
    EXPECT_EQ(S_FALSE, CoInitialize(nullptr)) << "the close uninitialised the caller's COM";
    CoUninitialize();
    CoUninitialize();
  });
  OnNewThread([] {
    // The multithreaded apartment refuses CoInitialize outright: nothing to balance.
    ASSERT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    MediaGraph graph;
    EXPECT_EQ(0, OpenMediaGraph(graph));
    CloseMediaGraph(graph);
    EXPECT_TRUE(HoldsNothing(graph));
    EXPECT_EQ(S_FALSE, CoInitializeEx(nullptr, COINIT_MULTITHREADED))
        << "the close uninitialised the caller's COM";
    CoUninitialize();
    CoUninitialize();
  });
}

}  // namespace
