// Implemented with the runtime-helper work; placeholder keeps the layer linking.
