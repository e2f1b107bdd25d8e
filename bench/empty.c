/* A program that does nothing: what starting any static C program costs
 * here, linked plainly (empty_static) and as a position-independent
 * executable (empty_static_pie), as the door is. */
int main(void) { return 0; }
