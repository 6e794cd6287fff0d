#pragma once
// How a render on the calling thread meets a level tile another render is making.
namespace raster {

// While it lasts, a render on this thread makes a level tile that another render has undertaken
// to make rather than wait for it: for the window's own thread, whose frame would otherwise wait
// for a worker that a machine busy with other processes may leave without a processor for many
// milliseconds. The tile is then made twice, which costs less than such a wait. Scopes nest.
class MakeRatherThanWait {
  public:
    explicit MakeRatherThanWait(bool on = true);
    ~MakeRatherThanWait();
    MakeRatherThanWait(const MakeRatherThanWait&) = delete;
    MakeRatherThanWait& operator=(const MakeRatherThanWait&) = delete;
    // Whether the calling thread is inside a scope that is on.
    static bool here();

  private:
    bool before_;
};

}  // namespace raster
