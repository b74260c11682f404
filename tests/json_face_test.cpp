// The JSON face of the list told what no image file built for a test can
// make the walk meet: an image whose header can no longer be read, as when
// the file shrinks after it was opened.
#include "list/json_face.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace {

void Collect(const char* bytes, std::size_t length, void* context) {
    static_cast<std::string*>(context)->append(bytes, length);
}

TEST(JsonFace, UnreadableImageKeepsEveryKey) {
    std::string written;
    JsonFace face(Collect, &written);
    face.Begin(FileReport{2, 0, false, 1, FileBeyond::Nothing});
    static ImageReport image;
    image.StartUnreadable(1);
    face.Write(image);
    image.StartUnreadable(2);
    image.readable = true;
    image.mediaType = 0x10;
    image.size = 1000;
    image.kind = "data";
    image.name[0] = 'D';
    image.name[1] = '\0';
    face.Write(image);
    ASSERT_TRUE(face.Finish());
    const nlohmann::json document = nlohmann::json::parse(written);
    EXPECT_EQ(document["images"][0], nlohmann::json::parse(R"({"number": 1, "kind": "unreadable", "media": null,
        "media_name": null, "size": null, "name": null, "problems": []})"));
    EXPECT_EQ(document["images"][1]["kind"], "data");
    EXPECT_FALSE(document["images"][1].contains("master"));
}

}  // namespace
