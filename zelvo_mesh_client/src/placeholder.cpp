namespace { [[maybe_unused]] int zelvoMeshPlaceholder = 0; }
