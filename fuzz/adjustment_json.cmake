lumara_fuzz(adjustment_json DEPS raster)
