// Writes MDF4 files with the third-party writer mf4-rs into a folder, for
// the reader tests to read back.
//   node write-samples.js <path of the mf4-rs package> <output folder>
"use strict";
const fs = require("fs");
const path = require("path");
const { MdfWriter } = require(process.argv[2]);
const out = process.argv[3];
fs.mkdirSync(out, { recursive: true });

function write(name, build) {
    const writer = new MdfWriter();
    writer.initMdfFile();
    build(writer);
    fs.writeFileSync(path.join(out, name), writer.finalize());
}

function fill(writer, group, count, record) {
    writer.startDataBlock(group);
    for (let i = 0; i < count; ++i)
        writer.writeRecord(group, record(i));
    writer.finishDataBlock(group);
}

write("mf4rs-channel-kinds.mf4", (w) => {
    const g = w.addChannelGroup("kinds");
    w.addTimeChannel(g, "t");
    w.addFloatChannel(g, "f64");
    w.addFloat32Channel(g, "f32");
    w.addIntChannel(g, "u64");
    w.addSintChannel(g, "i64");
    w.addStringChannel(g, "text");
    fill(w, g, 1000, (i) => [i * 0.01, Math.sin(i), i / 4, i * 3, -i, "r" + i]);
});

write("mf4rs-two-groups.mf4", (w) => {
    const fast = w.addChannelGroup("fast");
    w.addTimeChannel(fast, "t");
    w.addFloatChannel(fast, "a");
    const slow = w.addChannelGroup("slow");
    w.addTimeChannel(slow, "t");
    w.addIntChannel(slow, "b");
    fill(w, fast, 300, (i) => [i * 0.001, i]);
    fill(w, slow, 7, (i) => [i * 0.5, i]);
});

write("mf4rs-empty-group.mf4", (w) => {
    const g = w.addChannelGroup("empty");
    w.addTimeChannel(g, "t");
    w.addFloatChannel(g, "v");
    fill(w, g, 0, () => []);
});

write("mf4rs-many-records.mf4", (w) => {
    const g = w.addChannelGroup("long");
    w.addTimeChannel(g, "t");
    w.addIntChannel(g, "n");
    fill(w, g, 300000, (i) => [i * 1e-4, i]);
});
