// A native library for the launch tests, built the way the game's own natives are (a shared
// object, position independent). The tests pack it into natives jars under the file names the
// real libraries have; the stand-in game loads it with System.loadLibrary, so it needs nothing.
int tarvel_standin_native_answer(void)
{
    return 42;
}
