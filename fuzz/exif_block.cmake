lumara_fuzz(exif_block DEPS raster)
