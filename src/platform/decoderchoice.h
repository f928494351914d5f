#pragma once

// Sets which of GStreamer's decoders the program's pipelines pick where two can decode the same:
// once for the process, before the first pipeline is made (gst::ensureInitialized does it).
void ChooseDecoders();
